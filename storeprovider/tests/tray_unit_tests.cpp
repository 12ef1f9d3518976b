// The tray program's pieces that need no window: its command line, the log window's text per
// message, the options form's checks and the string table.
#include "platform/programdir.h"
#include "providerdialogs.h"
#include "providersessionlog.h"
#include "providerstrings.h"
#include "traycommandline.h"
#include "windowlog.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace nimbre {
namespace {

// Either /M or /O locks the directory, letters in any case; /O takes the next word or a quoted
// string, the last /O wins, and a missing or empty value still locks but leaves no directory.
TEST(TrayCommandLine, LockAndDirectoryOptions) {
    struct Case {
        std::string line;
        bool locked;
        std::optional<std::string> directory;
    };
    // An unquoted value ends at the first blank, so "D:\my images" gives only D:\my; an
    // unterminated quote runs to the end of the line; "/1/O/x" shows options need no blank between
    // them; unknown options and a bare slash are ignored.
    const Case cases[] = {
        {"", false, std::nullopt},
        {"/M", true, std::nullopt},
        {"/m", true, std::nullopt},
        {"/X /y", false, std::nullopt},
        {"/O D:\\images", true, "D:\\images"},
        {"/o   /data/images /M", true, "/data/images"},
        {"/O \"D:\\my images\"", true, "D:\\my images"},
        {"/O D:\\my images", true, "D:\\my"},
        {"/O\"/a b\"/M", true, "/a b"},
        {"/O \"/unterminated dir", true, "/unterminated dir"},
        {"/O /first /O /second", true, "/second"},
        {"/O", true, std::nullopt},
        {"/O \"\"", true, std::nullopt},
        {"/", false, std::nullopt},
        {"/1/O/x", true, "/x"},
    };
    for (const Case& c : cases) {
        TrayCommandLine parsed = parseTrayCommandLine(c.line);
        EXPECT_EQ(parsed.directoryLocked, c.locked) << c.line;
        EXPECT_EQ(parsed.directory, c.directory) << c.line;
    }
}

// Only the argument holding a blank is put in quotes, and parsing the joined line gives that
// directory back whole.
TEST(TrayCommandLine, ArgumentsWithBlanksAreQuotedAgain) {
    const std::string line = joinCommandLine({"/O", "/data/my images", "/M"});
    EXPECT_EQ(line, "/O \"/data/my images\" /M");
    EXPECT_EQ(parseTrayCommandLine(line).directory, "/data/my images");
}

// windowText keeps at most 1020 characters of a message and puts the trailing newline back if
// there was one: 3000 b's plus a newline become 1020 b's plus a newline, 3000 c's without one
// become 1020 c's.
TEST(WindowLog, MessagesAreCutAt1020CharactersAndKeepTheirLineEnd) {
    EXPECT_EQ(WindowLog::windowText("** Association Release\n"), "** Association Release\n");
    EXPECT_EQ(WindowLog::windowText("no line end"), "no line end");
    EXPECT_EQ(WindowLog::windowText(std::string(1020, 'a') + "\n"), QString(1020, 'a') + "\n");
    EXPECT_EQ(WindowLog::windowText(std::string(3000, 'b') + "\n"), QString(1020, 'b') + "\n");
    EXPECT_EQ(WindowLog::windowText(std::string(3000, 'c')), QString(1020, 'c'));
    EXPECT_EQ(WindowLog::windowText("\n"), "\n");
}

// The port is trimmed before it is parsed, so " 4242 " passes; a port that is not a number gets
// the plain integer message, while a maximum that is not a number or lies outside 1..10, such as
// "x", 0 or 11, gets the range message.
TEST(ProviderOptions, PortMustBeAnIntegerAndTheMaximumOneToTen) {
    struct Case {
        QString port;
        QString max;
        std::optional<QString> rejection;
    };
    const QString range = "Please enter an integer between 1 and 10.";
    const Case cases[] = {
        {"104", "5", std::nullopt},
        {" 4242 ", "1", std::nullopt},
        {"104", "10", std::nullopt},
        {"abc", "5", "Please enter an integer."},
        {"", "5", "Please enter an integer."},
        {"104", "11", range},
        {"104", "0", range},
        {"104", "x", range},
    };
    for (const Case& c : cases) {
        // Each case starts from default settings, so only the port and the maximum vary between
        // cases.
        ProviderOptions o = ProviderOptions::from(ProviderSettings{});
        o.port = c.port;
        o.maxAssociations = c.max;
        EXPECT_EQ(o.rejection(), c.rejection) << c.port.toStdString() << " " << c.max.toStdString();
    }
}

TEST(ProviderOptions, RoundTripThroughTheSettingsRecord) {
    ProviderSettings s;
    s.PortNumber = 4006;
    s.AETitle = "NIMBRE";
    s.DestinationDirectory = "/data/in";
    s.MaxNbAss = 3;
    s.Verbose = false;
    s.Debug = true;
    s.DimseDebug = true;
    s.LogFile = "/var/log/n.txt";
    s.BufferLength = 4096;
    ProviderSettings back;
    ProviderOptions::from(s).storeIn(back);
    EXPECT_EQ(back.PortNumber, 4006);
    EXPECT_EQ(back.AETitle, "NIMBRE");
    EXPECT_EQ(back.DestinationDirectory, "/data/in");
    EXPECT_EQ(back.MaxNbAss, 3);
    EXPECT_FALSE(back.Verbose);
    EXPECT_TRUE(back.Debug);
    EXPECT_TRUE(back.DimseDebug);
    // DulDebug was never set on s, so this checks that its default comes through as false.
    EXPECT_FALSE(back.DulDebug);
    EXPECT_EQ(back.LogFile, "/var/log/n.txt");
    EXPECT_EQ(back.BufferLength, 8192); // not edited by the dialog
}

// For these five strings the two sets agree; only the inactive and receiving tooltips differ, the
// 1036 set dropping the trailing dots and writing images in lower case.
TEST(ProviderStrings, FrenchSetDiffersOnlyInTwoTooltips) {
    for (int id : {kMainTitle, kTipListening, kReallyStop, kReady, kExitHelp})
        EXPECT_EQ(providerString(id, 1036), providerString(id, 1033)) << id;
    EXPECT_EQ(providerString(kTipInactive, 1033), "Nimbre32 Inactive...");
    EXPECT_EQ(providerString(kTipInactive, 1036), "Nimbre32 Inactive");
    EXPECT_EQ(providerString(kTipReceiving, 1033), "Nimbre32 Receiving Images...");
    EXPECT_EQ(providerString(kTipReceiving, 1036), "Nimbre32 Receiving images");
}

// Reads the whole file into a string; a file that cannot be opened gives an empty string.
std::string contentOf(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProviderSessionLog, HeaderGoesToTheLogFileAndAnUnwritableOneFallsBackToTheProgramDirectory) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("nimbre-log-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string logFile = (dir / "session.txt").string();
    {
        ProviderSessionLog log;
        ASSERT_TRUE(log.open(logFile));
        log.writeHeader();
        // Text printed to standard output while the log is open must end up in the log file after
        // the header.
        std::printf("** line through standard output\n");
        // Closed before reading, so everything written is in the file when contentOf reads it.
        log.close();
    }
    const std::string text = contentOf(logFile);
    // rfind with position 0 only matches at the very start: the file must begin with a newline, 54
    // asterisks, a newline and the session banner.
    EXPECT_EQ(text.rfind("\n" + std::string(54, '*') + "\n* Nimbre Session : ", 0), 0u) << text;
    EXPECT_NE(text.find("\n** line through standard output\n"), std::string::npos) << text;

    // Whether the fallback file already existed is recorded so that only a file this test created
    // is removed afterwards.
    const std::string fallback = platform::programDirectory() + "/Nimbre-log.txt";
    const bool existed = fs::exists(fallback);
    {
        ProviderSessionLog log;
        // The directory "missing" is never created, yet open still succeeds and its path moves to
        // the program directory.
        ASSERT_TRUE(log.open((dir / "missing" / "session.txt").string()));
        EXPECT_EQ(log.path(), fallback);
    }
    if (!existed)
        fs::remove(fallback);
    fs::remove_all(dir);
}

} // namespace
} // namespace nimbre
