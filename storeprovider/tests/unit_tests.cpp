// The pieces of the provider that need no peer: received file names and UID checks, the
// storage class table, settings persistence, date stamps, the headless command line and the
// toolkit failure reports.
#include "headlessoptions.h"
#include "providersettings.h"
#include "logtext.h"
#include "receivedfilename.h"
#include "storageclasses.h"
#include "toolkitreport.h"

#include <cstdio>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmnet/cond.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace nimbre {
namespace {

// isSafeUid accepts only a nonempty string of digits and dots of at most 64 characters with no
// empty component, so a leading, trailing or doubled dot fails; the embedded NUL case is built
// with an explicit length 6 so the NUL stays in the string.
TEST(ReceivedFileName, OnlyDigitsAndDotsUpTo64CharactersAreSafe) {
    struct Case {
        std::string uid;
        bool safe;
    };
    const Case cases[] = {
        {"1.2.3.4", true},
        {std::string(64, '1'), true},
        {std::string(65, '1'), false},
        {"", false},
        {"../../x", false},
        {"1.2/3", false},
        {"1.2.3\\4", false},
        {"1.2.3 ", false},
        {"1.2.3a", false},
        {std::string("1.2\0.3", 6), false},
        {"..", false},
        {"1..2", false},
        {".1", false},
        {"1.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafeUid(c.uid), c.safe) << printable(c.uid);
}

// modalityPrefix gives CT for this class; receivedFilePath adds .dcm only when the directory is
// nonempty, and an empty directory gives the bare name without any extension.
TEST(ReceivedFileName, DirectoryGetsDcmExtensionAndEmptyDirectoryTheBareName) {
    EXPECT_EQ(receivedBaseName(modalityPrefix("1.2.840.10008.5.1.4.1.1.2"), "1.2.3.4"),
              "CT.1.2.3.4");
    EXPECT_EQ(receivedFilePath("/data/images", "CT.1.2.3.4"), "/data/images/CT.1.2.3.4.dcm");
    EXPECT_EQ(receivedFilePath("", "CT.1.2.3.4"), "CT.1.2.3.4");
}

// printable escapes backslash as a double backslash and each control or non-ASCII byte as \xHH, so
// a peer's UID containing a newline cannot fake a line such as "** Association Release";
// printableLines keeps a newline but still escapes CR and ESC.
TEST(LogText, PeerTextCannotStartALineOfItsOwn) {
    const struct {
        std::string text;
        std::string oneLine;
        std::string listing;
    } cases[] = {
        {"1.2.3\n** Association Release", "1.2.3\\x0A** Association Release",
         "1.2.3\n** Association Release"},
        {"A\rB\x1B[2J", "A\\x0DB\\x1B[2J", "A\\x0DB\\x1B[2J"},
        {"back\\slash\xC3\xA9", "back\\\\slash\\xC3\\xA9", "back\\\\slash\\xC3\\xA9"},
        {"CT.1.2.3", "CT.1.2.3", "CT.1.2.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(c.text), c.oneLine);
        EXPECT_EQ(printableLines(c.text), c.listing);
    }
}

TEST(StorageClasses, TableHoldsThirtySevenDistinctClassesWithTheirPrefixes) {
    // Keyed by UID, so a duplicate entry would leave fewer than 37 keys.
    std::map<std::string, std::string> seen;
    for (const StorageClass& c : storageClasses())
        seen[c.uid] = c.prefix;
    EXPECT_EQ(seen.size(), 37u);
    EXPECT_EQ(seen.count(kVerificationSopClass), 0u);
    EXPECT_STREQ(modalityPrefix("1.2.840.10008.5.1.4.1.1.5"), "NMr");
    EXPECT_STREQ(modalityPrefix("1.2.840.10008.5.1.4.1.1.88.4"), "SRc");
    EXPECT_STREQ(modalityPrefix("1.2.840.10008.5.1.4.1.1.9.1.1"), "ECG");
    // A class missing from the table falls back to OT.
    EXPECT_STREQ(modalityPrefix("1.2.840.10008.5.1.4.1.1.999"), "OT");
    // Six syntaxes, with JPEG Baseline at index 0 and explicit little endian at index 3.
    auto syntaxes = acceptedTransferSyntaxes();
    ASSERT_EQ(syntaxes.size(), 6u);
    EXPECT_STREQ(syntaxes[0], "1.2.840.10008.1.2.4.50");
    EXPECT_STREQ(syntaxes[3], "1.2.840.10008.1.2.1");
}

// Keeps each value as text under "section/value"; writeInt goes through writeString, so writeOrder
// records every write exactly once and in order.
class MemoryProfile : public SettingsProfile {
public:
    std::map<std::string, std::string> values;
    std::vector<std::string> writeOrder;
    int readInt(const std::string& s, const std::string& v, int fallback) override {
        auto it = values.find(s + "/" + v);
        return it == values.end() ? fallback : std::stoi(it->second);
    }
    std::string readString(const std::string& s, const std::string& v,
                           const std::string& fallback) override {
        auto it = values.find(s + "/" + v);
        return it == values.end() ? fallback : it->second;
    }
    void writeInt(const std::string& s, const std::string& v, int n) override {
        writeString(s, v, std::to_string(n));
    }
    void writeString(const std::string& s, const std::string& v, const std::string& t) override {
        values[s + "/" + v] = t;
        writeOrder.push_back(s + "/" + v);
    }
};

TEST(ProviderSettingsProfile, DefaultsRoundTripAndTheFixedWriteOrder) {
    MemoryProfile profile;
    // An empty profile gives the defaults, and LogFile takes the default path passed by the
    // caller.
    ProviderSettings loaded = loadProviderSettings(profile, "/opt/korva/nimbre-log.txt");
    EXPECT_EQ(loaded.PortNumber, 104);
    EXPECT_EQ(loaded.AETitle, "SCP");
    EXPECT_EQ(loaded.BufferLength, 8192);
    EXPECT_EQ(loaded.MaxNbAss, 5);
    EXPECT_TRUE(loaded.Verbose);
    EXPECT_FALSE(loaded.Debug);
    EXPECT_EQ(loaded.DebugLevel, 1);
    EXPECT_EQ(loaded.LogFile, "/opt/korva/nimbre-log.txt");

    loaded.DestinationDirectory = "/data/in";
    loaded.MaxNbAss = 2;
    loaded.Verbose = false;
    saveProviderSettings(profile, loaded);
    // saveProviderSettings writes all eleven keys in this fixed order, whether or not a value
    // changed.
    const std::vector<std::string> order = {"Dicom Parameters/PortNumber",
                                            "Dicom Parameters/AETitle",
                                            "Dicom Parameters/BufferLength",
                                            "Dicom Parameters/Destination Directory",
                                            "Dicom Parameters/MaxNbAss",
                                            "Dicom Parameters/Verbose",
                                            "Debug/Debug",
                                            "Debug/DimseDebug",
                                            "Debug/DulDebug",
                                            "Debug/DebugLevel",
                                            "Debug/LogFile"};
    EXPECT_EQ(profile.writeOrder, order);
    // LogFile is stored in the profile by now, so the fallback path is never used.
    ProviderSettings again = loadProviderSettings(profile, "unused");
    EXPECT_EQ(again.DestinationDirectory, "/data/in");
    EXPECT_EQ(again.MaxNbAss, 2);
    EXPECT_FALSE(again.Verbose);

    // A stored maximum of 0 is raised to 1 on loading.
    profile.values["Dicom Parameters/MaxNbAss"] = "0";
    EXPECT_EQ(loadProviderSettings(profile, "").MaxNbAss, 1);
}

TEST(HeadlessCommandLine, OverridesAndErrors) {
    HeadlessOptions o = parseHeadlessOptions({"--headless", "--port", "11112", "--destination",
                                              "/data/in", "--max-associations", "3", "--quiet"});
    ASSERT_TRUE(o.error.empty()) << o.error;
    EXPECT_TRUE(o.headless);
    ProviderSettings s;
    // --quiet ends up turning Verbose off.
    applyOverrides(o, s);
    EXPECT_EQ(s.PortNumber, 11112);
    EXPECT_EQ(s.DestinationDirectory, "/data/in");
    EXPECT_EQ(s.MaxNbAss, 3);
    EXPECT_FALSE(s.Verbose);

    // Each of these fails: a missing value, port 0, a port that is not a number, a maximum above
    // 10, and --destination without a directory.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--headless", "--port"},
                                                {"--port", "0"},
                                                {"--port", "12x"},
                                                {"--max-associations", "11"},
                                                {"--destination"}})
        EXPECT_FALSE(parseHeadlessOptions(bad).error.empty()) << bad[0];
    // Tray-style options do not turn on headless mode.
    EXPECT_FALSE(parseHeadlessOptions({"/M", "/O", "x"}).headless);
}

// Standard error goes to a temporary file while this lives.
class StandardErrorCapture {
public:
    // stderr is flushed first so earlier buffered text is not caught; the temporary file's
    // descriptor is duplicated before fclose, so the file stays open through capture_.
    StandardErrorCapture() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        std::FILE* file = std::tmpfile();
        capture_ = dup(fileno(file));
        std::fclose(file);
        dup2(capture_, STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    // Restores standard error first so later output reaches the terminal again, then rewinds,
    // because the writes left the shared offset at the end of the file.
    std::string text() {
        restore();
        std::string captured;
        char buffer[256];
        ssize_t n = 0;
        lseek(capture_, 0, SEEK_SET);
        while ((n = read(capture_, buffer, sizeof buffer)) > 0)
            captured.append(buffer, static_cast<size_t>(n));
        return captured;
    }

private:
    // Runs at most once, since saved_ becomes -1; both text and the destructor call it.
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    int capture_ = -1;
};

class RecordingLog : public ProviderLog {
public:
    // Collects every logged message so the test can compare the whole text.
    void write(const std::string& message) override { text += message; }
    std::string text;
};

TEST(ToolkitReport, ErrorReportOnStandardErrorAndTheLiveReportWhileSwitchedOn) {
    struct Case {
        const char* name;
        OFCondition condition;
        bool live;
        bool writeReport;
        std::string standardError;
        std::string logged;
    };
    const std::string peerAborted = "Peer aborted Association (or never connected)";
    const std::string noPdvs = "DUL No PDVs available in current buffer";
    // The report line is an 8 wide hex number made of module and code followed by the text, e.g.
    // module 0xabcd and code 0x1234 give "abcd1234 wide"; the live text goes to the log only while
    // switched on, and DUL_NOPDVS never goes live.
    const Case cases[] = {
        {"report only", DUL_PEERABORTEDASSOCIATION, false, true, "   60317 " + peerAborted + "\n",
         ""},
        {"report and live", DUL_PEERABORTEDASSOCIATION, true, true,
         "   60317 " + peerAborted + "\n", peerAborted + "\n"},
        {"live only", DUL_PEERABORTEDASSOCIATION, true, false, "", peerAborted + "\n"},
        {"no pdvs is never live", DUL_NOPDVS, true, true, "   60313 " + noPdvs + "\n", ""},
        {"eight digits", makeOFCondition(0xabcd, 0x1234, OF_error, "wide"), false, true,
         "abcd1234 wide\n", ""},
    };
    for (const Case& c : cases) {
        RecordingLog log;
        ToolkitReport report(log);
        report.setLiveReporting(c.live);
        // Created after the report is set up, so only what failed writes is captured.
        StandardErrorCapture standardError;
        report.failed(c.condition, c.writeReport);
        EXPECT_EQ(standardError.text(), c.standardError) << c.name;
        EXPECT_EQ(log.text, c.logged) << c.name;
    }
}

TEST(ToolkitReport, LiveReportFollowsTheSwitch) {
    RecordingLog log;
    ToolkitReport report(log);
    report.failed(DUL_PEERABORTEDASSOCIATION, false);
    report.setLiveReporting(true);
    report.failed(DUL_ASSOCIATIONREJECTED, false);
    report.setLiveReporting(false);
    report.failed(DUL_PEERABORTEDASSOCIATION, false);
    // Only the failure reported while the switch was on reaches the log.
    EXPECT_EQ(log.text, "DUL Association Rejected\n");
}

} // namespace
} // namespace nimbre
