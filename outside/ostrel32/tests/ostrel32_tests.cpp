// Ostrel32 against real peers: DCMTK's storescp and Orthanc on loopback ports; peers that refuse,
// abort, hang up, die or never answer; files that cannot be sent.
#include "contracts/ostrel32.h"
#include "dicom_fixtures.h"
#include "korva_test_support.h"
#include "status_peer.h"

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dul.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korva::ostrel::test::PixelDepth;
using korva::ostrel::test::UncompressedSyntax;
using korva::ostrel::test::writeCtImage;
using korva::test::ChildProcess;
using korva::test::freeLoopbackPort;
using korva::test::runCommand;
using korva::test::TempDir;
using korva::test::waitForPort;

namespace {

constexpr const char* ownTitle = "TAVION";
constexpr const char* scpTitle = "STORESCP";
constexpr const char* implementationClassUID = "1.2.999.5.71.3.0.3.3.1";
constexpr const char* implementationVersionName = "KORVA_DCMTK_331";

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string dcmdump(const fs::path& file) {
    const auto result = runCommand({"dcmdump", "+L", "-Un", file.string()}, 60s);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

// The data set as dcmdump prints it, without the meta header and the comment lines, which
// name the transfer syntax the file happens to be written in.
std::string dataSetDump(const fs::path& file) {
    std::istringstream lines(dcmdump(file));
    std::string line, kept;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] != '#' && line.rfind("(0002,", 0) != 0)
            kept += line + "\n";
    return kept;
}

// Compares line by line so that a failure names the first differing element, not 40 KB of text.
void expectSameDataSet(const fs::path& received, const fs::path& expected) {
    std::istringstream got(dataSetDump(received)), want(dataSetDump(expected));
    std::string gotLine, wantLine;
    for (int line = 1;; ++line) {
        const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
        const bool moreWanted = static_cast<bool>(std::getline(want, wantLine));
        if (!moreGot && !moreWanted)
            return;
        if (gotLine != wantLine || moreGot != moreWanted) {
            ADD_FAILURE() << "data sets differ at line " << line
                          << "\n received: " << (moreGot ? gotLine.substr(0, 160) : "(end)")
                          << "\n expected: " << (moreWanted ? wantLine.substr(0, 160) : "(end)");
            return;
        }
    }
}

std::string transferSyntaxOf(const fs::path& file) {
    const std::string dump = dcmdump(file);
    const auto tag = dump.find("(0002,0010) UI [");
    if (tag == std::string::npos)
        return {};
    const auto begin = tag + 16;
    return dump.substr(begin, dump.find(']', begin) - begin);
}

// One fixture kind: an uncompressed image, possibly rewritten by a DCMTK tool.
struct FixtureKind {
    const char* name;
    UncompressedSyntax syntax;
    PixelDepth depth;
    std::vector<std::string> encoder; // empty: sent as written
    const char* decoder;              // for compressed kinds: the DCMTK tool that decodes them
};

void PrintTo(const FixtureKind& kind, std::ostream* out) {
    *out << kind.name;
}

using enum UncompressedSyntax;
using enum PixelDepth;
const FixtureKind fixtureKinds[] = {
    {"ExplicitLittleEndian", ExplicitLittle, TwelveBit, {}, nullptr},
    {"ImplicitLittleEndian", ImplicitLittle, TwelveBit, {}, nullptr},
    {"ExplicitBigEndian", ExplicitBig, TwelveBit, {}, nullptr},
    {"RLE", ExplicitLittle, TwelveBit, {"dcmcrle"}, "dcmdrle"},
    {"JPEGLossless", ExplicitLittle, TwelveBit, {"dcmcjpeg"}, "dcmdjpeg"},
    {"JPEGBaseline", ExplicitLittle, EightBit, {"dcmcjpeg", "+eb"}, "dcmdjpeg"},
    {"JPEGExtended12Bit", ExplicitLittle, TwelveBit, {"dcmcjpeg", "+ee"}, "dcmdjpeg"},
    {"JPEGLS", ExplicitLittle, TwelveBit, {"dcmcjpls"}, "dcmdjpls"},
    {"WithoutMetaHeader", ImplicitLittle, TwelveBit, {"dcmconv", "-F"}, nullptr},
};

std::vector<FixtureKind> compressedKinds() {
    std::vector<FixtureKind> kinds;
    for (const FixtureKind& kind : fixtureKinds)
        if (kind.decoder)
            kinds.push_back(kind);
    return kinds;
}

struct Fixture {
    fs::path file;              // what is sent
    std::string sopInstanceUID; // of the file sent: a lossy encoder gives it a new one
};

Fixture makeFixture(const TempDir& dir, const FixtureKind& kind) {
    Fixture fixture;
    const fs::path uncompressed = dir / (std::string(kind.name) + "-uncompressed.dcm");
    fixture.sopInstanceUID = writeCtImage(uncompressed, kind.syntax, kind.depth);
    EXPECT_FALSE(fixture.sopInstanceUID.empty());
    fixture.file = uncompressed;
    if (!kind.encoder.empty()) {
        fixture.file = dir / (std::string(kind.name) + ".dcm");
        auto argv = kind.encoder;
        argv.push_back(uncompressed.string());
        argv.push_back(fixture.file.string());
        const auto result = runCommand(argv, 60s);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        fixture.sopInstanceUID = korva::ostrel::test::sopInstanceUIDOf(fixture.file);
    }
    return fixture;
}

// storescp on a free loopback port, with its debug log and its own output directory.
class StoreScp {
public:
    explicit StoreScp(const std::vector<std::string>& options = {}) : port_(freeLoopbackPort()) {
        fs::create_directories(output());
        std::vector<std::string> argv = {"storescp", "-d",  "-aet",
                                         scpTitle,   "-od", output().string()};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(std::to_string(port_));
        process_ = ChildProcess(argv, log().string(), {{"TCP_NODELAY", "1"}});
        ready_ = waitForPort(port_);
    }
    bool ready() const { return ready_; }
    int port() const { return port_; }
    fs::path output() const { return dir_ / "received"; }
    const TempDir& dir() const { return dir_; }
    // Stops the peer so that its whole log is on disk.
    std::string stopAndReadLog() {
        process_.stop();
        return readText(log());
    }
    // Gone without a word, as when its machine fails.
    void kill() { process_.stop(SIGKILL); }
    std::vector<fs::path> receivedFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(output()))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        return files;
    }

private:
    fs::path log() const { return dir_ / "storescp.log"; }

    TempDir dir_{"korva-ostrel-scp"};
    int port_;
    ChildProcess process_;
    bool ready_ = false;
};

int storeTo(const StoreScp& scp, const fs::path& file) {
    return kvDcmStore(ownTitle, scpTitle, "127.0.0.1", scp.port(), file.c_str());
}

// Every test starts from the library's defaults.
class Ostrel32Test : public ::testing::Test {
protected:
    void SetUp() override {
        kvDcmSetDebug(0);
        kvDcmSetVerbose(0);
        kvDcmSetTimeout(0);
    }
    void TearDown() override { SetUp(); }
};

// ---------------------------------------------------------------- verification and identity

TEST_F(Ostrel32Test, EchoSucceedsWithStorescpAndCarriesOurImplementationIdentity) {
    StoreScp scp({"--reject"}); // refuses requestors that send no implementation class UID
    ASSERT_TRUE(scp.ready());
    EXPECT_NE(kvDcmEcho(ownTitle, scpTitle, "127.0.0.1", scp.port()), 0);
    const std::string log = scp.stopAndReadLog();
    EXPECT_NE(log.find(std::string("Their Implementation Class UID:    ") + implementationClassUID),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find(std::string("Their Implementation Version Name: ") + implementationVersionName),
        std::string::npos)
        << log;
    EXPECT_NE(log.find(std::string("Calling Application Name:    ") + ownTitle), std::string::npos);
}

TEST_F(Ostrel32Test, EchoSucceedsWithOrthanc) {
    korva::test::OrthancServer orthanc;
    ASSERT_TRUE(orthanc.running());
    EXPECT_NE(kvDcmEcho(ownTitle, orthanc.aeTitle().c_str(), "127.0.0.1", orthanc.dicomPort()), 0);
}

TEST_F(Ostrel32Test, DiagnosticsGoToStandardOutputOnlyWhenSwitchedOn) {
    StoreScp scp;
    ASSERT_TRUE(scp.ready());

    testing::internal::CaptureStdout();
    EXPECT_NE(kvDcmEcho(ownTitle, scpTitle, "127.0.0.1", scp.port()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    kvDcmSetVerbose(1);
    testing::internal::CaptureStdout();
    EXPECT_NE(kvDcmEcho(ownTitle, scpTitle, "127.0.0.1", scp.port()), 0);
    const std::string verbose = testing::internal::GetCapturedStdout();
    EXPECT_NE(verbose.find("Ostrel32: requesting association TAVION -> STORESCP"),
              std::string::npos)
        << verbose;
    EXPECT_EQ(verbose.find(implementationClassUID), std::string::npos) << verbose;

    kvDcmSetVerbose(0);
    kvDcmSetDebug(1); // debug adds the association dumps
    testing::internal::CaptureStdout();
    EXPECT_NE(kvDcmEcho(ownTitle, scpTitle, "127.0.0.1", scp.port()), 0);
    const std::string debug = testing::internal::GetCapturedStdout();
    EXPECT_NE(debug.find(implementationClassUID), std::string::npos) << debug;
    EXPECT_NE(debug.find("association released"), std::string::npos) << debug;
}

// ---------------------------------------------------------------- what arrives is what was sent

class Ostrel32ArrivesUnchanged : public Ostrel32Test,
                                 public ::testing::WithParamInterface<FixtureKind> {
protected:
    TempDir dir_{"korva-ostrel-fixture"};
};

TEST_P(Ostrel32ArrivesUnchanged, AtStorescp) {
    const Fixture fixture = makeFixture(dir_, GetParam());
    StoreScp scp({"+xa"});
    ASSERT_TRUE(scp.ready());
    ASSERT_NE(storeTo(scp, fixture.file), 0);
    const auto received = scp.receivedFiles();
    ASSERT_EQ(received.size(), 1u);
    expectSameDataSet(received[0], fixture.file);
    if (GetParam().decoder) // a peer that takes the compressed form gets it as it is
        EXPECT_EQ(transferSyntaxOf(received[0]), transferSyntaxOf(fixture.file));
}

// One archive for the whole table: Orthanc takes a few seconds to start.
class Ostrel32ArrivesAtOrthanc : public Ostrel32ArrivesUnchanged {
protected:
    static void SetUpTestSuite() { orthanc_ = new korva::test::OrthancServer("ORTHANC"); }
    static void TearDownTestSuite() {
        delete orthanc_;
        orthanc_ = nullptr;
    }
    static korva::test::OrthancServer* orthanc_;
};
korva::test::OrthancServer* Ostrel32ArrivesAtOrthanc::orthanc_ = nullptr;

TEST_P(Ostrel32ArrivesAtOrthanc, AsStoredByTheArchive) {
    ASSERT_TRUE(orthanc_->running());
    const Fixture fixture = makeFixture(dir_, GetParam());
    ASSERT_NE(
        kvDcmStore(ownTitle, "ORTHANC", "127.0.0.1", orthanc_->dicomPort(), fixture.file.c_str()),
        0);
    const auto lookup = orthanc_->post("/tools/lookup", fixture.sopInstanceUID);
    const auto pathAt = lookup.body.find("/instances/");
    ASSERT_NE(pathAt, std::string::npos) << lookup.body;
    const std::string instance = lookup.body.substr(pathAt, lookup.body.find('"', pathAt) - pathAt);
    const auto download = orthanc_->get(instance + "/file");
    ASSERT_EQ(download.status, 200);
    const fs::path received = dir_ / "from-orthanc.dcm";
    std::ofstream(received, std::ios::binary) << download.body;
    expectSameDataSet(received, fixture.file);
}

std::string kindName(const ::testing::TestParamInfo<FixtureKind>& info) {
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(EachSyntax, Ostrel32ArrivesUnchanged, ::testing::ValuesIn(fixtureKinds),
                         kindName);
INSTANTIATE_TEST_SUITE_P(EachSyntax, Ostrel32ArrivesAtOrthanc, ::testing::ValuesIn(fixtureKinds),
                         kindName);

// A compressed file still reaches a peer that accepts only uncompressed syntaxes (storescp's
// default): it travels decompressed, and arrives as DCMTK's own decoder tool decodes it.
class Ostrel32ArrivesDecompressed : public Ostrel32ArrivesUnchanged {};

TEST_P(Ostrel32ArrivesDecompressed, AtAPeerTakingOnlyUncompressed) {
    const Fixture fixture = makeFixture(dir_, GetParam());
    StoreScp scp;
    ASSERT_TRUE(scp.ready());
    ASSERT_NE(storeTo(scp, fixture.file), 0);
    const auto received = scp.receivedFiles();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(transferSyntaxOf(received[0]), "1.2.840.10008.1.2.1");
    const fs::path decoded = dir_ / "decoded.dcm";
    const auto result =
        runCommand({GetParam().decoder, fixture.file.string(), decoded.string()}, 60s);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    expectSameDataSet(received[0], decoded);
}

INSTANTIATE_TEST_SUITE_P(Compressed, Ostrel32ArrivesDecompressed,
                         ::testing::ValuesIn(compressedKinds()), kindName);

// The decoder registry belongs to the toolkit, shared with every other user in the process.
TEST_F(Ostrel32Test, DecompressesAfterAnotherUserOfTheToolkitCleanedUpItsDecoders) {
    TempDir dir("korva-ostrel-codecs");
    StoreScp scp; // uncompressed only
    ASSERT_TRUE(scp.ready());
    for (const FixtureKind& kind : compressedKinds()) {
        SCOPED_TRACE(kind.name);
        const Fixture fixture = makeFixture(dir, kind);
        ASSERT_NE(storeTo(scp, fixture.file), 0);
        DcmRLEDecoderRegistration::cleanup();
        DJDecoderRegistration::cleanup();
        DJLSDecoderRegistration::cleanup();
        EXPECT_NE(storeTo(scp, fixture.file), 0);
    }
}

// ---------------------------------------------------------------- peers that say no

struct Refusal {
    const char* name;
    std::vector<std::string> options;
    bool echoSucceeds;
    bool blockOutputFile; // a directory where storescp wants to write: it answers with a failure
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

// Profiles for storescp: MR images and verification; MR images alone.
const char* onlyMRConfig = "[[TransferSyntaxes]]\n"
                           "[Uncompressed]\n"
                           "TransferSyntax1 = LocalEndianExplicit\n"
                           "TransferSyntax2 = LittleEndianImplicit\n"
                           "[[PresentationContexts]]\n"
                           "[OnlyMR]\n"
                           "PresentationContext1 = VerificationSOPClass\\Uncompressed\n"
                           "PresentationContext2 = MRImageStorage\\Uncompressed\n"
                           "[MRWithoutVerification]\n"
                           "PresentationContext1 = MRImageStorage\\Uncompressed\n"
                           "[[Profiles]]\n"
                           "[OnlyMR]\n"
                           "PresentationContexts = OnlyMR\n"
                           "[MRWithoutVerification]\n"
                           "PresentationContexts = MRWithoutVerification\n";

const Refusal refusals[] = {
    {"RefusesTheAssociation", {"--refuse"}, false, false},
    {"AbortsAfterTheStoreRequest", {"--abort-after"}, true, false},
    {"AbortsDuringTheStoreRequest", {"--abort-during"}, true, false},
    {"AcceptsNoCTImages", {"-xf", "@config", "OnlyMR"}, true, false},
    {"AcceptsNeitherVerificationNorCT", {"-xf", "@config", "MRWithoutVerification"}, false, false},
    {"AnswersWithAFailureStatus", {}, true, true},
    {"NeverAnswersTheStore", {"--sleep-during", "60"}, true, false},
};

class Ostrel32PeerRefuses : public Ostrel32Test, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Ostrel32PeerRefuses, StoreReturnsZero) {
    const Refusal& refusal = GetParam();
    TempDir dir("korva-ostrel-refusal");
    const fs::path config = dir / "onlymr.cfg";
    std::ofstream(config) << onlyMRConfig;
    std::vector<std::string> options = refusal.options;
    for (std::string& option : options)
        if (option == "@config")
            option = config.string();
    const fs::path file = dir / "ct.dcm";
    const std::string uid = writeCtImage(file, UncompressedSyntax::ExplicitLittle);
    ASSERT_FALSE(uid.empty());

    kvDcmSetTimeout(2);
    StoreScp scp(options);
    ASSERT_TRUE(scp.ready());
    if (refusal.blockOutputFile)
        fs::create_directories(scp.output() / ("CT." + uid));
    EXPECT_EQ(kvDcmEcho(ownTitle, scpTitle, "127.0.0.1", scp.port()) != 0, refusal.echoSucceeds);
    testing::internal::CaptureStderr();
    EXPECT_EQ(storeTo(scp, file), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    if (refusal.blockOutputFile) // refused by status, not by a broken exchange
        EXPECT_NE(errors.find("refused, status 0xa700"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Storescp, Ostrel32PeerRefuses, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

// Success and the warnings count as stored; every other answer, however well-formed, does not.
TEST_F(Ostrel32Test, StoreSucceedsOnSuccessAndWarningStatusesOnly) {
    struct Answer {
        Uint16 status;
        bool stored;
    };
    const Answer answers[] = {
        {0x0000, true},  // success
        {0xB000, true},  // coercion of data elements
        {0xB006, true},  // elements discarded
        {0xB007, true},  // data set does not match SOP class
        {0x0107, true},  // attribute list error
        {0x0116, true},  // attribute value out of range
        {0xA700, false}, // out of resources
        {0xA900, false}, // data set does not match SOP class
        {0xC000, false}, // cannot understand
        {0x0110, false}, // processing failure
        {0x0122, false}, // SOP class not supported
        {0xFE00, false}, // cancel
        {0xFF00, false}, // pending: no final answer
    };
    TempDir dir("korva-ostrel-status");
    const fs::path file = dir / "ct.dcm";
    ASSERT_FALSE(writeCtImage(file, UncompressedSyntax::ExplicitLittle).empty());
    const int port = freeLoopbackPort();
    korva::ostrel::test::StatusPeer peer(port, scpTitle);
    ASSERT_TRUE(peer.listening());
    int stores = 0;
    for (const Answer& answer : answers) {
        SCOPED_TRACE(testing::Message() << "status 0x" << std::hex << answer.status);
        peer.answerWith(answer.status);
        EXPECT_EQ(kvDcmStore(ownTitle, scpTitle, "127.0.0.1", port, file.c_str()) != 0,
                  answer.stored);
        EXPECT_EQ(peer.storesReceived(), ++stores); // the answer ended a complete exchange
    }
}

// ---------------------------------------------------------------- peers that cannot be reached

// A loopback listener that is no DICOM peer. `NeverAccepts`: the kernel completes connections
// into its queue, so a requestor is connected but hears nothing. `QueueFull`: its queue is
// filled first, so that a connection attempt gets no answer at all. `HangsUp`: accepts and
// closes at once. `SendsGarbage`, `ClaimsAHugePDU`: accepts, answers with bytes that are no
// valid association answer, then waits silently.
enum class RawBehaviour { NeverAccepts, QueueFull, HangsUp, SendsGarbage, ClaimsAHugePDU };

class RawPeer {
public:
    explicit RawPeer(RawBehaviour behaviour) : behaviour_(behaviour) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool queueFull = behaviour == RawBehaviour::QueueFull;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener_, queueFull ? 0 : 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        if (queueFull) {
            for (int i = 0; i < 3; ++i) {
                const int client = socket(AF_INET, SOCK_STREAM, 0);
                fcntl(client, F_SETFL, O_NONBLOCK);
                connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
                connections_.push_back(client);
            }
            usleep(200 * 1000); // let the handshakes settle
        } else if (behaviour != RawBehaviour::NeverAccepts) {
            server_ = std::thread([this] { serve(); });
        }
    }
    ~RawPeer() {
        stopping_ = true;
        if (server_.joinable())
            server_.join();
        for (int fd : connections_)
            close(fd);
        if (listener_ >= 0)
            close(listener_);
    }
    int port() const { return port_; }

private:
    void serve() {
        while (!stopping_) {
            pollfd listening{listener_, POLLIN, 0};
            if (poll(&listening, 1, 50) != 1)
                continue;
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            if (behaviour_ == RawBehaviour::HangsUp) {
                close(connection);
                continue;
            }
            static const char garbage[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
            // An association answer whose length field promises 4 GB that never come.
            static const unsigned char hugePDU[] = {0x02, 0x00, 0xff, 0xff, 0xff, 0xff, 0x00, 0x01};
            if (behaviour_ == RawBehaviour::SendsGarbage)
                (void)!write(connection, garbage, sizeof garbage - 1);
            else
                (void)!write(connection, hugePDU, sizeof hugePDU);
            connections_.push_back(connection); // stays open and silent until the end
        }
    }

    RawBehaviour behaviour_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> connections_;
    std::atomic<bool> stopping_{false};
    std::thread server_;
};

struct Unreachable {
    const char* name;
    RawBehaviour behaviour;
};

TEST_F(Ostrel32Test, UnreachablePeersReturnZeroInsteadOfHanging) {
    TempDir dir("korva-ostrel-unreachable");
    const fs::path file = dir / "ct.dcm";
    ASSERT_FALSE(writeCtImage(file, UncompressedSyntax::ExplicitLittle).empty());
    // A short time-out keeps the exchanges bounded: an exchange that hangs, or waits out the
    // 30 s default on every peer, runs into the test's own time-out and fails it.
    kvDcmSetTimeout(2);

    const auto expectZero = [&](int port) {
        EXPECT_EQ(kvDcmEcho(ownTitle, scpTitle, "127.0.0.1", port), 0);
        EXPECT_EQ(kvDcmStore(ownTitle, scpTitle, "127.0.0.1", port, file.c_str()), 0);
    };

    {
        SCOPED_TRACE("nobody listens");
        expectZero(freeLoopbackPort());
    }
    const Unreachable peers[] = {
        {"connected, never answered", RawBehaviour::NeverAccepts},
        {"connection never completes", RawBehaviour::QueueFull},
        {"hangs up at once", RawBehaviour::HangsUp},
        {"speaks another protocol", RawBehaviour::SendsGarbage},
        {"promises a 4 GB answer", RawBehaviour::ClaimsAHugePDU},
    };
    for (const Unreachable& unreachable : peers) {
        SCOPED_TRACE(unreachable.name);
        RawPeer peer(unreachable.behaviour);
        ASSERT_NE(peer.port(), 0);
        expectZero(peer.port());
    }
}

// A peer killed in the middle of receiving a large file: the writes that follow hit a closed
// connection, which must end the store with 0, not the process with SIGPIPE.
TEST_F(Ostrel32Test, PeerKilledDuringTheTransferReturnsZero) {
    TempDir dir("korva-ostrel-killed");
    const fs::path file = dir / "large-ct.dcm";
    ASSERT_FALSE(
        writeCtImage(file, UncompressedSyntax::ExplicitLittle, PixelDepth::TwelveBit, 2048, 2048)
            .empty());
    StoreScp scp({"--sleep-during", "60"});
    ASSERT_TRUE(scp.ready());
    std::thread killer([&scp] {
        std::this_thread::sleep_for(1s);
        scp.kill();
    });
    EXPECT_EQ(storeTo(scp, file), 0);
    killer.join();
}

// The TCP_NODELAY option of our own socket connected to `port`, read from outside the exchange
// while it waits for an answer; -1 when no such socket showed up.
int noDelayOfConnectionTo(int port, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (const std::optional<bool> noDelay = korva::test::noDelayOfOwnConnectionTo(port))
            return *noDelay ? 1 : 0;
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

// Nagle's algorithm is off on the socket before the association request leaves, whatever the
// toolkit's environment variable says; the benchmark's switch alone turns it back on.
TEST_F(Ostrel32Test, AssociationsTurnNagleOffByThemselves) {
    struct Environment {
        const char* variable;
        const char* value; // null: unset
        int expectedNoDelay;
    };
    const Environment environments[] = {
        {"TCP_NODELAY", nullptr, 1},
        {"TCP_NODELAY", "0", 1},
        {"KORVA_TCP_NODELAY", "0", 0},
    };
    kvDcmSetTimeout(3);
    for (const Environment& environment : environments) {
        SCOPED_TRACE(testing::Message() << environment.variable << "="
                                        << (environment.value ? environment.value : "(unset)"));
        const char* saved = std::getenv(environment.variable);
        const std::string savedValue = saved ? saved : "";
        if (environment.value)
            setenv(environment.variable, environment.value, 1);
        else
            unsetenv(environment.variable);

        RawPeer peer(RawBehaviour::NeverAccepts); // connected, so the exchange waits
        ASSERT_NE(peer.port(), 0);
        int noDelay = -1;
        std::thread probe([&] { noDelay = noDelayOfConnectionTo(peer.port(), 2500ms); });
        EXPECT_EQ(kvDcmEcho(ownTitle, scpTitle, "127.0.0.1", peer.port()), 0);
        probe.join();
        EXPECT_EQ(noDelay, environment.expectedNoDelay);

        if (saved)
            setenv(environment.variable, savedValue.c_str(), 1);
        else
            unsetenv(environment.variable);
    }
}

std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Every exchange, whichever way it ends, closes its connection and frees its association.
TEST_F(Ostrel32Test, ExchangesLeaveNoDescriptorOpen) {
    TempDir dir("korva-ostrel-descriptors");
    const fs::path file = dir / "ct.dcm";
    ASSERT_FALSE(writeCtImage(file, UncompressedSyntax::ExplicitLittle).empty());
    StoreScp accepting({"--ignore"});
    StoreScp refusing({"--refuse"});
    StoreScp aborting({"--abort-after"});
    ASSERT_TRUE(accepting.ready() && refusing.ready() && aborting.ready());
    const int closedPort = freeLoopbackPort();

    const std::size_t before = openDescriptors();
    for (int round = 0; round < 10; ++round) {
        EXPECT_NE(storeTo(accepting, file), 0);
        EXPECT_NE(kvDcmEcho(ownTitle, scpTitle, "127.0.0.1", accepting.port()), 0);
        EXPECT_EQ(storeTo(refusing, file), 0);
        EXPECT_EQ(storeTo(aborting, file), 0);
        EXPECT_EQ(kvDcmEcho(ownTitle, scpTitle, "127.0.0.1", closedPort), 0);
    }
    EXPECT_EQ(openDescriptors(), before);
}

// The toolkit keeps its time-outs process-wide and the query/retrieve library shares them: an
// exchange must leave them as it found them, however it ends.
TEST_F(Ostrel32Test, ExchangesLeaveTheToolkitsTimeoutsAsTheyFoundThem) {
    TempDir dir("korva-ostrel-toolkit");
    const fs::path file = dir / "ct.dcm";
    ASSERT_FALSE(writeCtImage(file, UncompressedSyntax::ExplicitLittle).empty());
    StoreScp scp;
    ASSERT_TRUE(scp.ready());
    const Sint32 connection = dcmConnectionTimeout.get(), send = dcmSocketSendTimeout.get(),
                 receive = dcmSocketReceiveTimeout.get();
    dcmConnectionTimeout.set(91);
    dcmSocketSendTimeout.set(92);
    dcmSocketReceiveTimeout.set(93);
    kvDcmSetTimeout(5);

    EXPECT_NE(kvDcmEcho(ownTitle, scpTitle, "127.0.0.1", scp.port()), 0);
    EXPECT_NE(storeTo(scp, file), 0);
    EXPECT_EQ(kvDcmEcho(ownTitle, scpTitle, "127.0.0.1", freeLoopbackPort()), 0);
    EXPECT_EQ(dcmConnectionTimeout.get(), 91);
    EXPECT_EQ(dcmSocketSendTimeout.get(), 92);
    EXPECT_EQ(dcmSocketReceiveTimeout.get(), 93);

    dcmConnectionTimeout.set(connection);
    dcmSocketSendTimeout.set(send);
    dcmSocketReceiveTimeout.set(receive);
}

// ---------------------------------------------------------------- bad input

TEST_F(Ostrel32Test, FilesThatCannotBeSentReturnZero) {
    TempDir dir("korva-ostrel-badfiles");
    const fs::path valid = dir / "valid.dcm";
    ASSERT_FALSE(writeCtImage(valid, UncompressedSyntax::ExplicitLittle).empty());
    const std::string content = readText(valid);

    std::ofstream(dir / "empty.dcm");
    std::ofstream(dir / "text.dcm") << "This is a plain text file, not a DICOM object.\n";
    std::ofstream(dir / "truncated.dcm", std::ios::binary) << content.substr(0, content.size() / 2);
    fs::copy_file(valid, dir / "no-instance-uid.dcm");
    ASSERT_EQ(runCommand(
                  {"dcmodify", "-nb", "-ea", "(0008,0018)", (dir / "no-instance-uid.dcm").string()})
                  .exitCode,
              0);
    {
        // Behind the image, sequences nested far deeper than a recursive parser survives.
        std::ofstream nested(dir / "deeply-nested.dcm", std::ios::binary);
        nested << content;
        const std::string sequence("\x08\x00\x15\x11SQ\0\0\xFF\xFF\xFF\xFF", 12);
        const std::string item("\xFE\xFF\x00\xE0\xFF\xFF\xFF\xFF", 8);
        for (int level = 0; level < 50000; ++level)
            nested << sequence << item;
    }
    fs::create_directory(dir / "a-directory.dcm");
    ASSERT_EQ(mkfifo((dir / "a-pipe.dcm").c_str(), 0600), 0); // nobody writes: a read would hang
    std::vector<std::string> names = {
        "missing.dcm",         "empty.dcm",       "text.dcm",   "truncated.dcm",
        "no-instance-uid.dcm", "a-directory.dcm", "a-pipe.dcm", "/dev/zero",
        "deeply-nested.dcm"};
    const fs::path locked = dir / "no-permission.dcm";
    fs::copy_file(valid, locked);
    fs::permissions(locked, fs::perms::none);
    if (access(locked.c_str(), R_OK) != 0) // root reads it all the same
        names.push_back(locked.filename());

    StoreScp scp;
    ASSERT_TRUE(scp.ready());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(storeTo(scp, dir / name), 0);
    }
    EXPECT_NE(storeTo(scp, valid), 0); // the peer was fine all along
    EXPECT_EQ(scp.receivedFiles().size(), 1u);
}

TEST_F(Ostrel32Test, InvalidArgumentsReturnZero) {
    TempDir dir("korva-ostrel-args");
    const fs::path file = dir / "ct.dcm";
    ASSERT_FALSE(writeCtImage(file, UncompressedSyntax::ExplicitLittle).empty());
    StoreScp scp;
    ASSERT_TRUE(scp.ready());

    struct Arguments {
        const char* calling;
        const char* called;
        const char* host;
        int port;
        const char* file;
    };
    const char* path = file.c_str();
    const int p = scp.port();
    const std::string hostWithLivePort = "127.0.0.1:" + std::to_string(p);
    const Arguments cases[] = {
        {nullptr, scpTitle, "127.0.0.1", p, path},
        {ownTitle, nullptr, "127.0.0.1", p, path},
        {ownTitle, scpTitle, nullptr, p, path},
        {ownTitle, scpTitle, "127.0.0.1", p, nullptr},
        {"", scpTitle, "127.0.0.1", p, path},
        {ownTitle, "", "127.0.0.1", p, path},
        {ownTitle, scpTitle, "", p, path},
        {ownTitle, scpTitle, "127.0.0.1", p, ""},
        {"SEVENTEEN_CHARS_X", scpTitle, "127.0.0.1", p, path},
        {ownTitle, "SEVENTEEN_CHARS_X", "127.0.0.1", p, path},
        {ownTitle, scpTitle, "127.0.0.1", 0, path},
        {ownTitle, scpTitle, "127.0.0.1", -1, path},
        {ownTitle, scpTitle, "127.0.0.1", 65536 + p, path},      // would wrap to the live port
        {ownTitle, scpTitle, hostWithLivePort.c_str(), 1, path}, // would go to the live port
        {ownTitle, scpTitle, "::1", p, path},
    };
    for (const Arguments& a : cases) {
        SCOPED_TRACE(testing::Message() << (a.calling ? a.calling : "(null)") << " "
                                        << (a.called ? a.called : "(null)") << " "
                                        << (a.host ? a.host : "(null)") << " " << a.port);
        EXPECT_EQ(kvDcmStore(a.calling, a.called, a.host, a.port, a.file), 0);
        if (a.file && *a.file)
            EXPECT_EQ(kvDcmEcho(a.calling, a.called, a.host, a.port), 0);
    }
    EXPECT_TRUE(scp.receivedFiles().empty());
    EXPECT_NE(kvDcmStore(ownTitle, scpTitle, "127.0.0.1", p, path), 0);
}

} // namespace
