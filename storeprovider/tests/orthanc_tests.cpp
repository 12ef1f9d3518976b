// An archive (Orthanc) that knows the provider as a modality pushes a study to it, by its own
// store command and by a C-MOVE that movescu asks for: every instance arrives.
#include "providerharness.h"

#include <gtest/gtest.h>

namespace nimbre::test {
namespace {

// The number of images generated, uploaded to the archive and expected back at the provider.
constexpr int kInstances = 6;

class FromOrthanc : public ::testing::Test {
protected:
    void SetUp() override {
        // All images are made under root_, and each is uploaded to the archive before any test
        // asks for them back.
        images_ = makeImages(fixtures_.path(), kInstances, 128, root_);
        ASSERT_EQ(images_.size(), size_t(kInstances));
        ASSERT_TRUE(orthanc_.running());
        for (const fs::path& image : images_)
            ASSERT_TRUE(orthanc_.upload(image));
    }
    // The expected names are CT.<root>.4.<n>.dcm for n from 1 to 6, for example
    // CT.1.2.999.5.71.3.9.6.21.4.1.dcm. They are sorted so they compare with receivedFiles as a
    // list.
    std::vector<fs::path> expectedFiles() const {
        std::vector<fs::path> files;
        for (int n = 1; n <= kInstances; ++n)
            files.push_back(provider_.destination() /
                            ("CT." + root_ + ".4." + std::to_string(n) + ".dcm"));
        std::sort(files.begin(), files.end());
        return files;
    }
    // Finishes only when at least six files exist and no association is open, so the comparison
    // never runs while the last transfer is still in progress. Gives up after 60 s.
    bool waitForAll() {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (provider_.receivedFiles().size() >= size_t(kInstances) &&
                provider_.service().activeAssociations() == 0)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    const std::string root_ = "1.2.999.5.71.3.9.6.21";
    korva::test::TempDir fixtures_{"nimbre-fixture"};
    std::vector<fs::path> images_;
    RunningProvider provider_;
    // Declared after provider_ so that the provider's port exists when the archive is configured
    // with modality nimbre, title NIMBRE32, at that port.
    korva::test::OrthancServer orthanc_{"ORTHANC", {{"nimbre", "NIMBRE32", provider_.port()}}};
};

TEST_F(FromOrthanc, RestStoreToTheModalityDeliversEveryInstance) {
    auto studies = orthanc_.get("/studies");
    ASSERT_EQ(studies.status, 200);
    // The study ID is taken as the first quoted string in the /studies reply.
    const auto quote = studies.body.find('"');
    ASSERT_NE(quote, std::string::npos) << studies.body;
    const std::string study =
        studies.body.substr(quote + 1, studies.body.find('"', quote + 1) - quote - 1);
    // Asks the archive to send that study to the modality named nimbre.
    auto pushed = orthanc_.post("/modalities/nimbre/store", "[\"" + study + "\"]");
    ASSERT_EQ(pushed.status, 200) << pushed.body;
    ASSERT_TRUE(waitForAll()) << provider_.log.text();
    EXPECT_EQ(provider_.receivedFiles(), expectedFiles());
}

TEST_F(FromOrthanc, MoveRequestedByMovescuDeliversEveryInstance) {
    // movescu asks the archive's DICOM port to move study root_.1 to the destination title
    // NIMBRE32, which the archive knows as the provider.
    auto moved = tool({"movescu", "-S", "-aet", "MOVER", "-aec", "ORTHANC", "-aem", "NIMBRE32",
                       "-k", "QueryRetrieveLevel=STUDY", "-k", "StudyInstanceUID=" + root_ + ".1",
                       "127.0.0.1", std::to_string(orthanc_.dicomPort())});
    ASSERT_EQ(moved.exitCode, 0) << moved.output;
    ASSERT_TRUE(waitForAll()) << provider_.log.text();
    EXPECT_EQ(provider_.receivedFiles(), expectedFiles());
}

} // namespace
} // namespace nimbre::test
