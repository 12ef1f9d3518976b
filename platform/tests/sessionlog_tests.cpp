/*
 * Tests the session log: the header's date stamp and frame, and SessionLog. SessionLog sends
 * output to a file in one of two ways: Redirect points the process's standard output and error at
 * the file, while OwnStream gives the file its own stream and leaves them alone. UtcTime pins TZ
 * to UTC, and ForeignLocale switches to a German or French locale. Each restores the previous
 * setting when destroyed, so stamps can be compared exactly and shown to ignore the locale. The
 * SessionLogTest fixture points descriptors 1 and 2 at a capture file, so a test can see what
 * reached standard output before, during and after a log.
 */
#include "platform/sessionlog.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace platform {
namespace {

// Opened in binary mode so the bytes compare exactly as written.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Local time in UTC so that stamps are the same on every machine.
class UtcTime {
public:
    // tzset() after each change makes the C library reread TZ; without it, localtime could keep
    // the previous zone.
    UtcTime() {
        const char* old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (old)
            saved_ = old;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcTime() {
        if (hadOld_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string saved_;
    bool hadOld_ = false;
};

// timegm reads the fields as UTC whatever TZ says. Months are 1-based here and tm_mon is 0-based,
// so February 1999 becomes tm_mon 1, tm_year 99.
std::time_t utc(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return timegm(&t);
}

TEST(SessionLogHeader, DateStampHasEnglishNamesAndFixedWidths) {
    UtcTime inUtc;
    struct Case {
        std::time_t when;
        const char* expected;
    };
    // Day, hour and minute are always two digits (09, 00h00mn), and two blanks come before "at".
    // The cases cover a leap day and the last minute of a day.
    const Case cases[] = {
        {utc(1999, 2, 9, 14, 5), "Tuesday, February 09, 1999  at 14h05mn"},
        {utc(2000, 2, 29, 0, 0), "Tuesday, February 29, 2000  at 00h00mn"},
        {utc(2026, 12, 13, 9, 7), "Sunday, December 13, 2026  at 09h07mn"},
        {utc(2021, 9, 18, 23, 59), "Saturday, September 18, 2021  at 23h59mn"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sessionDateStamp(c.when), c.expected);
}

TEST(SessionLogHeader, HeaderBytesAreExact) {
    UtcTime inUtc;
    // The expected header: an empty line, a line of width stars, the prefix followed by the stamp,
    // and another line of stars, each ending in a newline.
    std::string stars(56, '*');
    EXPECT_EQ(sessionHeader(56, "* Tavion Session : ", utc(1999, 2, 9, 14, 5)),
              "\n" + stars + "\n* Tavion Session : Tuesday, February 09, 1999  at 14h05mn\n" +
                  stars + "\n");
}

// A locale whose day names are not English: generated for the test when the machine has
// none installed.
class ForeignLocale {
public:
    ForeignLocale() {
        // Copied into saved_ because the string setlocale returns may be overwritten by the next
        // setlocale call.
        const char* old = std::setlocale(LC_ALL, nullptr);
        saved_ = old ? old : "C";
        // An installed locale is tried first; generating one takes time.
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) {
                active_ = true;
                return;
            }
        }
        // localedef builds the locale in the temporary directory, and LOCPATH makes the C library
        // search there. If the command reports failure but an output exists, that output is still
        // tried.
        std::string generated = (dir_.path() / "de_DE.UTF-8").string();
        auto result = korva::test::runCommand(
            {"localedef", "-i", "de_DE", "-f", "UTF-8", generated}, std::chrono::seconds(60));
        if (result.exitCode == 0 || std::filesystem::exists(generated)) {
            setenv("LOCPATH", dir_.path().c_str(), 1);
            // Active only if the C library actually accepts the generated locale.
            active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        }
    }
    ~ForeignLocale() {
        std::setlocale(LC_ALL, saved_.c_str());
        unsetenv("LOCPATH");
    }
    bool active() const { return active_; }

private:
    korva::test::TempDir dir_{"korva-locale"};
    std::string saved_;
    bool active_ = false;
};

TEST(SessionLogHeader, StampStaysEnglishUnderAnotherLocale) {
    UtcTime inUtc;
    std::time_t when = utc(1999, 2, 9, 14, 5);
    ForeignLocale foreign;
    // Skipped rather than failed when no foreign locale can be had.
    if (!foreign.active())
        GTEST_SKIP() << "no non-English locale can be made here";
    // The C library now names the day in another language...
    char localName[64];
    std::tm local{};
    localtime_r(&when, &local);
    std::strftime(localName, sizeof localName, "%A", &local);
    // Proves that the locale took effect before the stamp is checked against it.
    ASSERT_STRNE(localName, "Tuesday");
    // ... but the log header does not follow it.
    EXPECT_EQ(sessionDateStamp(when), "Tuesday, February 09, 1999  at 14h05mn");
}

// Sends descriptors 1 and 2 into a capture file for the test's lifetime, so that the test can
// see where output goes before, during and after a redirected log.
class SessionLogTest : public testing::Test {
protected:
    // Buffered standard output is flushed before the descriptors move, so earlier text goes to the
    // old target and not into the capture. The originals are kept with dup() for TearDown.
    void SetUp() override {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = dup(STDOUT_FILENO);
        savedErr_ = dup(STDERR_FILENO);
        // Truncated so that each test starts with an empty capture. Both descriptors then share
        // one file, and the extra descriptor is closed.
        int capture = ::open(capturePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(capture, 0);
        dup2(capture, STDOUT_FILENO);
        dup2(capture, STDERR_FILENO);
        ::close(capture);
    }
    // Flushed first so that the test's last output lands in the capture before the real
    // descriptors come back.
    void TearDown() override {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, STDOUT_FILENO);
        dup2(savedErr_, STDERR_FILENO);
        ::close(savedOut_);
        ::close(savedErr_);
    }
    std::filesystem::path capturePath() const { return dir_.path() / "captured.txt"; }
    std::string logPath() const { return (dir_.path() / "logfiles" / "Tavion-log.txt").string(); }

    korva::test::TempDir dir_{"korva-sessionlog"};
    int savedOut_ = -1;
    int savedErr_ = -1;
};

TEST_F(SessionLogTest, RedirectedLogTakesEveryOutputAndGivesDescriptorsBack) {
    // Printed before the log opens; it must end up in the capture and not in the log.
    std::printf("before\n");
    SessionLog log;
    ASSERT_TRUE(log.open(logPath(), SessionLog::Mode::Redirect, true));
    std::printf("printf ");
    std::fprintf(stderr, "stderr ");
    std::cout << "cout ";
    std::cerr << "cerr ";
    (void)!write(STDOUT_FILENO, "fd1 ", 4);
    (void)!write(STDERR_FILENO, "fd2", 3);
    // Unbuffered: everything is in the file before any flush or close.
    std::string whileOpen = fileText(logPath());
    // In Redirect mode the log's streams are the standard streams themselves.
    EXPECT_EQ(log.out(), stdout);
    EXPECT_EQ(log.err(), stderr);
    log.close(FlushOrder::StdoutFirst);
    std::printf("after\n");
    (void)!write(STDERR_FILENO, "fd2 after\n", 10);
    std::fflush(stdout);

    EXPECT_EQ(whileOpen, "printf stderr cout cerr fd1 fd2");
    EXPECT_EQ(fileText(logPath()), "printf stderr cout cerr fd1 fd2");
    // After close the descriptors point at the capture again. "after" coming ahead of "fd2 after"
    // requires printf's text to reach descriptor 1 before the raw write.
    EXPECT_EQ(fileText(capturePath()), "before\nafter\nfd2 after\n");
    EXPECT_FALSE(log.isOpen());
}

TEST_F(SessionLogTest, AppendsSessionsAndReopensWithoutHeader) {
    std::filesystem::create_directories(std::filesystem::path(logPath()).parent_path());
    // Redirect appends to an existing log rather than replacing it.
    std::ofstream(logPath()) << "earlier session\n";
    SessionLog log;
    ASSERT_TRUE(log.open(logPath(), SessionLog::Mode::Redirect));
    log.writeHeader(54, "* Nimbre Session : ");
    std::printf("first part\n");
    log.close();
    // Reopened, as around the options dialog: appended, no second header.
    ASSERT_TRUE(log.open(logPath(), SessionLog::Mode::Redirect));
    std::printf("second part\n");
    log.close(FlushOrder::StdoutFirst);

    std::string text = fileText(logPath());
    std::string stars(54, '*');
    // rfind(x, 0) == 0 checks that text starts with x. The header's leading newline leaves an
    // empty line after the earlier session.
    ASSERT_EQ(text.rfind("earlier session\n\n" + stars + "\n* Nimbre Session : ", 0), 0u) << text;
    // The stamp depends on the current time, so only its " at " is checked, starting just after
    // the prefix.
    std::size_t stamp = std::string("earlier session\n\n" + stars + "\n* Nimbre Session : ").size();
    std::size_t lineEnd = text.find('\n', stamp);
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_NE(text.find(" at ", stamp), std::string::npos);
    // After the stamp line come the closing stars, then both parts. The reopening added no second
    // header.
    EXPECT_EQ(text.substr(lineEnd), "\n" + stars + "\nfirst part\nsecond part\n");
}

TEST_F(SessionLogTest, OwnStreamLeavesStandardOutputAlone) {
    SessionLog log;
    ASSERT_TRUE(log.open(logPath(), SessionLog::Mode::OwnStream, true));
    // In OwnStream mode out() and err() both write to the log file.
    std::fprintf(log.out(), "trace line\n");
    std::fprintf(log.err(), "error line\n");
    std::printf("host output\n");
    std::fflush(stdout);
    // Read before close: both lines are already in the file, and "host output" is not among them.
    std::string whileOpen = fileText(logPath());
    log.close();
    // After close, out() falls back to standard output, so this line lands in the capture.
    std::fprintf(log.out(), "closed trace\n"); // without a log: the standard streams
    std::fflush(stdout);

    EXPECT_EQ(whileOpen, "trace line\nerror line\n");
    EXPECT_EQ(fileText(capturePath()), "host output\nclosed trace\n");
}

TEST_F(SessionLogTest, UnopenableLogChangesNothing) {
    std::ofstream(dir_.path() / "plainfile") << "x";
    // A path below a regular file cannot be made, even by root.
    std::string impossible = (dir_.path() / "plainfile" / "logfiles" / "Tavion-log.txt").string();
    // Both modes fail the same way. The streams stay the standard ones, and writeHeader and close
    // on the failed log write nothing: the capture holds only "still here".
    for (auto mode : {SessionLog::Mode::Redirect, SessionLog::Mode::OwnStream}) {
        SessionLog log;
        EXPECT_FALSE(log.open(impossible, mode, true));
        EXPECT_FALSE(log.isOpen());
        EXPECT_EQ(log.out(), stdout);
        EXPECT_EQ(log.err(), stderr);
        log.writeHeader(56, "* Tavion Session : ");
        log.close();
    }
    // An empty path is refused too.
    EXPECT_FALSE(SessionLog().open("", SessionLog::Mode::Redirect));
    std::printf("still here\n");
    std::fflush(stdout);
    EXPECT_EQ(fileText(capturePath()), "still here\n");
}

TEST_F(SessionLogTest, ParentDirectoryIsMadeOnlyWhenAsked) {
    SessionLog log;
    // Without the third argument, a missing parent directory makes open() fail, and nothing is
    // created.
    EXPECT_FALSE(log.open(logPath(), SessionLog::Mode::OwnStream, false));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(logPath()).parent_path()));
    EXPECT_TRUE(log.open(logPath(), SessionLog::Mode::OwnStream, true));
    // path() returns the path as given.
    EXPECT_EQ(log.path(), logPath());
}

} // namespace
} // namespace platform
