/*
 * Tests the Windows-style profile functions against a file in a fresh temporary directory for each
 * test. Reads match section and key names without regard to case and trim blanks, and the result
 * is cut to fit the caller's buffer. Writes replace or add a key while keeping every other line
 * and line ending. Names or values that would change the file's structure are refused before
 * anything is written.
 */
#include "platform/inifile.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platform {
namespace {

class IniFileTest : public testing::Test {
protected:
    // Each helper defaults to image.tvp inside the fixture's own directory, so tests never share a
    // file.
    std::string path(const std::string& name = "image.tvp") const {
        return (dir_.path() / name).string();
    }
    void writeText(const std::string& text) const {
        std::ofstream(path(), std::ios::binary) << text;
    }
    std::string readText() const {
        std::ifstream in(path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string read(std::string_view section, std::string_view key,
                     std::string_view defaultValue = "0,0", std::size_t size = 128) const {
        // The buffer is one byte longer than the size passed and filled with '#', so the byte at
        // index size shows whether the function wrote past its limit.
        std::vector<char> buffer(size + 1, '#');
        std::size_t length =
            getPrivateProfileString(section, key, defaultValue, buffer.data(), size, path());
        // The returned length excludes the terminating null, which must come right after the text.
        EXPECT_EQ(buffer[length], '\0');
        EXPECT_EQ(buffer[size], '#') << "wrote past the buffer";
        return std::string(buffer.data(), length);
    }

    korva::test::TempDir dir_{"korva-ini"};
};

TEST_F(IniFileTest, WritingCreatesTheFileInWindowsForm) {
    ASSERT_TRUE(writePrivateProfileString("ViewParam", "Windowing", "400,1064", path()));
    EXPECT_EQ(readText(), "[ViewParam]\nWindowing=400,1064\n");
    EXPECT_EQ(read("ViewParam", "Windowing"), "400,1064");
}

TEST_F(IniFileTest, ReadsFindTheKeyOrAnswerTheDefault) {
    // The file mixes a comment line, CRLF endings, padded and differently cased names, and a
    // quoted value whose inner spaces must survive.
    writeText("; view parameters\r\n"
              "[Other]\r\n"
              "Windowing=1,1\r\n"
              "[ viewparam ]\r\n"
              "  WINDOWING =  -20,300  \r\n"
              "Quoted=\"  spaced  \"\r\n");
    struct Case {
        const char* section;
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"ViewParam", "Windowing", "-20,300"}, // names without regard to case, blanks trimmed
        {"Other", "Windowing", "1,1"},         {"ViewParam", "Quoted", "  spaced  "},
        {"ViewParam", "Missing", "0,0"},       {"Missing", "Windowing", "0,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.section, c.key), c.expected) << c.section << "/" << c.key;
    // "-20,300" in four bytes keeps three characters plus the null, giving "-20".
    EXPECT_EQ(read("ViewParam", "Windowing", "", 0 + 4), "-20"); // cut to size - 1
    // A one-byte buffer holds only the null, so the answer is empty.
    EXPECT_EQ(read("ViewParam", "Windowing", "", 1), "");
}

TEST_F(IniFileTest, MissingFileAnswersTheDefaultCutToTheBuffer) {
    EXPECT_EQ(read("ViewParam", "Windowing"), "0,0");
    // The 14-character default in 7 bytes keeps six characters, "a long".
    EXPECT_EQ(read("ViewParam", "Windowing", "a long default", 7), "a long");
    char untouched = 'x';
    // Size 0 leaves no room even for the null, so nothing is written and 0 is returned.
    EXPECT_EQ(getPrivateProfileString("A", "B", "default", &untouched, 0, path()), 0u);
    EXPECT_EQ(untouched, 'x');
}

TEST_F(IniFileTest, WritingKeepsEveryOtherLine) {
    writeText("; keep me\n"
              "[ViewParam]\n"
              "Windowing=1,2\n"
              "Comment=yes\n"
              "\n"
              "[Other]\n"
              "Key=Value\n");
    ASSERT_TRUE(writePrivateProfileString("viewparam", "windowing", "400,1064", path()));
    ASSERT_TRUE(writePrivateProfileString("ViewParam", "Added", "1", path()));
    ASSERT_TRUE(writePrivateProfileString("Other", "Second", "2", path()));
    ASSERT_TRUE(writePrivateProfileString("New", "Key", "3", path()));
    // A replaced key keeps its line but takes the writer's spelling of the name, while the section
    // header keeps the file's spelling. New keys go after the last key line of their section,
    // before any blank line. A new section is added at the end after a blank line.
    EXPECT_EQ(readText(), "; keep me\n"
                          "[ViewParam]\n"
                          "windowing=400,1064\n"
                          "Comment=yes\n"
                          "Added=1\n"
                          "\n"
                          "[Other]\n"
                          "Key=Value\n"
                          "Second=2\n"
                          "\n"
                          "[New]\n"
                          "Key=3\n");
}

TEST_F(IniFileTest, WindowsLineEndsAreKept) {
    writeText("[ViewParam]\r\nWindowing=1,2\r\n");
    ASSERT_TRUE(writePrivateProfileString("ViewParam", "Windowing", "3,4", path()));
    // A replaced line keeps its CRLF ending.
    EXPECT_EQ(readText(), "[ViewParam]\r\nWindowing=3,4\r\n");
}

TEST_F(IniFileTest, WritesThatWouldBreakTheFileAreRefused) {
    writeText("[ViewParam]\nWindowing=1,2\n");
    // A line feed in the value would start a new "[Evil]" section, and a ']' in a section name or
    // '=' in a key would be misread. An empty section name cannot be written either. Each is
    // refused with the file left as it was.
    EXPECT_FALSE(writePrivateProfileString("ViewParam", "Windowing", "3\n[Evil]", path()));
    EXPECT_FALSE(writePrivateProfileString("View]Param", "Windowing", "3", path()));
    EXPECT_FALSE(writePrivateProfileString("ViewParam", "Key=", "3", path()));
    EXPECT_FALSE(writePrivateProfileString("", "Windowing", "3", path()));
    EXPECT_EQ(readText(), "[ViewParam]\nWindowing=1,2\n");
    // A file in a directory that does not exist cannot be made.
    EXPECT_FALSE(
        writePrivateProfileString("ViewParam", "Windowing", "3", path("missing/image.tvp")));
}

} // namespace
} // namespace platform
