// The generated sample study (CT, MR, ultrasound cine, secondary captures and their JPEG,
// JPEG lossless and RLE copies) sent by storescu: every object arrives under its modality
// prefix, valid, with our implementation identity, uncompressed ones as Explicit Little Endian
// whatever they travelled in, compressed ones kept as they came.
#include "providerharness.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <gtest/gtest.h>
#include <map>

namespace nimbre::test {
namespace {

struct Identity {
    std::string instance;
    std::string syntax;
};

std::optional<Identity> identityOf(const fs::path& file) {
    DcmFileFormat ff;
    if (ff.loadFile(file.c_str()).bad())
        return std::nullopt;
    OFString instance, syntax;
    ff.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, instance);
    ff.getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, syntax);
    return Identity{instance.c_str(), syntax.c_str()};
}

bool compressed(const std::string& syntax) {
    return DcmXfer(syntax.c_str()).isEncapsulated();
}

// The storescu option that proposes a compressed syntax (storescu offers only uncompressed
// ones by itself).
std::string proposalFor(const std::string& syntax) {
    if (syntax == UID_JPEGProcess1TransferSyntax)
        return "-xy";
    if (syntax == UID_JPEGProcess14SV1TransferSyntax)
        return "-xs";
    if (syntax == UID_RLELosslessTransferSyntax)
        return "-xr";
    return {};
}

TEST(SampleStudy, EveryObjectArrivesInTheSyntaxOfTheFileRule) {
    const auto sources = korva::test::dicomFilesBelow(korva::test::sampleStudyDir());
    ASSERT_GT(sources.size(), 20u) << korva::test::sampleStudyDir();
    std::map<std::string, std::string> sourceSyntax;
    for (const fs::path& file : sources) {
        auto id = identityOf(file);
        ASSERT_TRUE(id) << file;
        sourceSyntax[id->instance] = id->syntax;
    }

    // Uncompressed objects also travel in the two other uncompressed syntaxes.
    struct Run {
        const char* option;
        bool uncompressedOnly;
    };
    for (const Run run : {Run{"-xe", false}, Run{"-xi", true}, Run{"-xb", true}}) {
        SCOPED_TRACE(run.option);
        RunningProvider provider(100ms);
        // One association per folder: a context carries one syntax for all files of its class.
        std::map<fs::path, std::vector<std::string>> perFolder;
        size_t expected = 0;
        for (const fs::path& file : sources)
            if (!run.uncompressedOnly || !compressed(identityOf(file)->syntax)) {
                perFolder[file.parent_path()].push_back(file.string());
                ++expected;
            }
        for (const auto& [folder, files] : perFolder) {
            const std::string own = proposalFor(identityOf(files.front())->syntax);
            std::vector<std::string> send = {"storescu", own.empty() ? run.option : own,
                                             "127.0.0.1", std::to_string(provider.port())};
            send.insert(send.end(), files.begin(), files.end());
            auto sent = tool(send);
            ASSERT_EQ(sent.exitCode, 0) << folder << "\n" << sent.output;
        }
        ASSERT_TRUE(provider.log.waitFor("** Association Release\n***** Connection closed\n"));
        for (int waited = 0; provider.service().activeAssociations() > 0 && waited < 200; ++waited)
            std::this_thread::sleep_for(50ms);

        const auto received = provider.receivedFiles();
        ASSERT_EQ(received.size(), expected) << provider.log.text();
        for (const fs::path& file : received) {
            auto id = identityOf(file);
            ASSERT_TRUE(id) << file;
            ASSERT_TRUE(sourceSyntax.count(id->instance)) << file;
            const std::string& original = sourceSyntax[id->instance];
            EXPECT_EQ(id->syntax,
                      compressed(original) ? original : UID_LittleEndianExplicitTransferSyntax)
                << file;
            const std::string name = file.filename().string();
            EXPECT_EQ(name.substr(name.find('.') + 1), id->instance + ".dcm");
            const std::string meta = dump(file);
            EXPECT_NE(meta.find("[1.2.999.5.71.3.0.3.3.1]"), std::string::npos) << meta;
            EXPECT_NE(meta.find("[KORVA_DCMTK_331]"), std::string::npos) << meta;
        }
        // The toolkit-independent checker, on one object of each folder of the first run.
        if (!run.uncompressedOnly) {
            std::map<std::string, fs::path> perPrefix;
            for (const fs::path& file : received)
                perPrefix.emplace(file.filename().string().substr(0, 3), file);
            EXPECT_EQ(perPrefix.size(), 4u); // CT., MR., US., SC.
            for (const auto& [prefix, file] : perPrefix) {
                auto verified = tool({"dciodvfy", file.string()});
                EXPECT_EQ(verified.output.find("Error"), std::string::npos) << file << "\n"
                                                                            << verified.output;
            }
        }
    }
}

} // namespace
} // namespace nimbre::test
