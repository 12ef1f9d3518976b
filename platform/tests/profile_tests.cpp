/*
 * Tests Profile, which keeps values by section and name in a per-program INI file under
 * XDG_CONFIG_HOME/Korva/<program>.conf. The fixture points that variable at a fresh temporary
 * directory and restores it afterwards, so each test starts with no file. Reads return the
 * caller's default when the file, the section or the value is missing or malformed, and nothing is
 * created by reading. Writes return false when the file cannot be replaced. A new instance sees
 * earlier writes, and a running instance sees changes another program makes to the file.
 */
#include "platform/profile.h"

#include "korva_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {
namespace {

// Points XDG_CONFIG_HOME at a fresh directory for the test's lifetime.
class ProfileTest : public testing::Test {
protected:
    // home_ is a member, so it already exists when the constructor body exports its path.
    ProfileTest() {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old)
            saved_ = old;
        // Kept apart from saved_ so that a variable that was unset is unset again afterwards,
        // rather than set to empty.
        hadOld_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    }
    ~ProfileTest() override {
        if (hadOld_)
            setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // Where a Profile for program is expected to keep its file.
    std::filesystem::path file(const std::string& program) const {
        return home_.path() / "Korva" / (program + ".conf");
    }
    std::string fileText(const std::string& program) const {
        std::ifstream in(file(program));
        return {std::istreambuf_iterator<char>(in), {}};
    }

    korva::test::TempDir home_{"korva-profile"};
    std::string saved_;
    bool hadOld_ = false;
};

TEST_F(ProfileTest, EmptyProfileAnswersEveryDefault) {
    Profile profile("Tavion32");
    EXPECT_EQ(profile.filePath().toStdString(), file("Tavion32").string());
    EXPECT_EQ(profile.readInt("Settings", "ZoomFactor", 150), 150);
    EXPECT_EQ(profile.readString("Settings", "MyAETitle", "TAVION"), "TAVION");
    EXPECT_FALSE(std::filesystem::exists(file("Tavion32"))); // reading creates nothing
}

TEST_F(ProfileTest, ValuesRoundTripWithAwkwardNames) {
    struct Case {
        QString section, value, data;
    };
    // Names and values hold characters that carry meaning in INI syntax: =, ;, brackets, slashes,
    // backslashes, percent signs, line breaks and tabs. They also hold leading and trailing
    // blanks, non-ASCII letters and the empty string. Each must come back exactly as written.
    const Case cases[] = {
        {"Dicom Parameters", "Destination Directory", "/data/my images"},
        {"Dicom Parameters", "AETitle", "SCP"},
        {"Debug", "LogFile", "/opt/korva/nimbre-log.txt"},
        {"Odd/Section", "Key/With/Slashes", "a/b"},
        {"Back\\slash", "50% = half", "C:\\ stays C:\\"},
        {"[Brackets]", ";not a comment", " padded value "},
        {"Settings", "Multi", "line one\nline two\ttab"},
        {"Settings", "Unicode", QString::fromUtf8("Müller^Ærø")},
        {"Settings", "Empty", ""},
    };
    {
        // In its own scope, so the writer is gone before a fresh instance rereads the file.
        Profile profile("Nimbre32");
        for (const Case& c : cases)
            EXPECT_TRUE(profile.writeString(c.section, c.value, c.data)) << c.value.toStdString();
        EXPECT_TRUE(profile.writeInt("Dicom Parameters", "MaxNbAss", 5));
        // Negative numbers round-trip too.
        EXPECT_TRUE(profile.writeInt("Dicom Parameters", "PortNumber", -104));
    }
    Profile reread("Nimbre32");
    for (const Case& c : cases)
        EXPECT_EQ(reread.readString(c.section, c.value, "default"), c.data)
            << c.value.toStdString();
    EXPECT_EQ(reread.readInt("Dicom Parameters", "MaxNbAss", 0), 5);
    EXPECT_EQ(reread.readInt("Dicom Parameters", "PortNumber", 0), -104);
    // The same name under another section is another value.
    EXPECT_EQ(reread.readString("Debug", "AETitle", "none"), "none");
}

TEST_F(ProfileTest, FileIsPlainReadableIni) {
    Profile profile("Nimbre32");
    profile.writeString("Dicom Parameters", "Destination Directory", "/data/images");
    profile.writeInt("Dicom Parameters", "MaxNbAss", 5);
    profile.writeInt("Debug", "DulDebug", 0);
    // Sections come out in name order, not in the order they were written, with a blank line
    // between them and no blanks around =.
    EXPECT_EQ(fileText("Nimbre32"), "[Debug]\n"
                                    "DulDebug=0\n"
                                    "\n"
                                    "[Dicom Parameters]\n"
                                    "Destination Directory=/data/images\n"
                                    "MaxNbAss=5\n");
}

TEST_F(ProfileTest, HandEditedFileIsRead) {
    std::filesystem::create_directories(file("Fendra32").parent_path());
    // The file mixes a comment line, CRLF and LF line endings, and blanks around names and values.
    // All of these are trimmed or skipped on reading, so Level reads as 3.
    std::ofstream(file("Fendra32")) << "; written by hand\n"
                                       "[Query]\r\n"
                                       "  Last Patient Name = DOE^JOHN\r\n"
                                       "Level=  3 \n"
                                       "Peers=Archive,pacs\n";
    Profile profile("Fendra32");
    EXPECT_EQ(profile.readString("Query", "Last Patient Name", ""), "DOE^JOHN");
    EXPECT_EQ(profile.readInt("Query", "Level", 0), 3);
    EXPECT_EQ(profile.readString("Query", "Peers", ""), "Archive,pacs");
}

TEST_F(ProfileTest, MalformedValuesAndCorruptFilesAnswerDefaults) {
    std::filesystem::create_directories(file("Tavion32").parent_path());
    std::ofstream out(file("Tavion32"), std::ios::binary);
    // A value before any section, a run of binary bytes, an unclosed "[Settings", and then a real
    // section whose values are not a number, empty, and too large for an int.
    out << "ZoomFactor=999\n" // outside any section: ignored
        << std::string("\0\xff\xfe[[[\x01", 8) << "\n[Settings\n"
        << "[Settings]\nMagSize=big\nMagFactor=\nJpegQuality=12345678901234\n";
    out.close();
    Profile profile("Tavion32");
    // The value outside any section is not taken for Settings.
    EXPECT_EQ(profile.readInt("Settings", "ZoomFactor", 150), 150);
    EXPECT_EQ(profile.readInt("Settings", "MagSize", 200), 200);
    EXPECT_EQ(profile.readInt("Settings", "MagFactor", 200), 200);
    // A number too large for an int gives the default, not a cut-down value.
    EXPECT_EQ(profile.readInt("Settings", "JpegQuality", 75), 75);
    EXPECT_EQ(profile.readString("Settings", "BrowseDir", "/home"), "/home");
}

TEST_F(ProfileTest, UnreadableFileAnswersDefaultsAndRefusesWrites) {
    // A directory where the file should be cannot be read or replaced, even by root.
    std::filesystem::create_directories(file("Tavion32"));
    Profile profile("Tavion32");
    EXPECT_EQ(profile.readInt("Settings", "ZoomFactor", 150), 150);
    // The directory cannot be replaced, so the write reports failure.
    EXPECT_FALSE(profile.writeInt("Settings", "ZoomFactor", 200));
    // Once the obstacle is gone, writing works again.
    std::filesystem::remove(file("Tavion32"));
    // The same instance can write once the obstacle is removed, so the earlier failure leaves it
    // in no lasting failed state.
    EXPECT_TRUE(profile.writeInt("Settings", "MagSize", 100));
    EXPECT_EQ(Profile("Tavion32").readInt("Settings", "MagSize", 200), 100);
}

TEST_F(ProfileTest, WritesKeepOtherValuesAndAreSeenByOtherInstances) {
    Profile writer("Tavion32");
    ASSERT_TRUE(writer.writeInt("Settings", "ZoomFactor", 175));
    ASSERT_TRUE(writer.writeString("DicomPeers", "PeerName0", "Archive"));
    // Writing a name again replaces its value and leaves the value in the other section in place.
    ASSERT_TRUE(writer.writeInt("Settings", "ZoomFactor", 120));
    Profile reader("Tavion32");
    EXPECT_EQ(reader.readInt("Settings", "ZoomFactor", 150), 120);
    EXPECT_EQ(reader.readString("DicomPeers", "PeerName0", ""), "Archive");
}

TEST_F(ProfileTest, ChangesMadeByAnotherProgramAreSeen) {
    Profile running("Nimbre32");
    ASSERT_TRUE(running.writeString("Dicom Parameters", "Destination Directory", "/data/old"));
    EXPECT_EQ(running.readString("Dicom Parameters", "Destination Directory", ""), "/data/old");
    // A second start rewrites the file behind the running copy's back.
    std::ofstream(file("Nimbre32"), std::ios::trunc)
        << "[Dicom Parameters]\nDestination Directory=/media/new images\n";
    // The running instance does not keep serving what it read earlier.
    EXPECT_EQ(running.readString("Dicom Parameters", "Destination Directory", ""),
              "/media/new images");
}

} // namespace
} // namespace platform
