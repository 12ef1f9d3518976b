// Association negotiation against real requestors: echo, AE titles, implementation identity,
// the provider's syntax preference, refused contexts, foreign commands, application context.
#include "providerharness.h"
#include "requestor.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace nimbre::test {
namespace {

constexpr const char* kCt = "1.2.840.10008.5.1.4.1.1.2";
constexpr const char* kVerification = "1.2.840.10008.1.1";
constexpr const char* kStudyRootFind = "1.2.840.10008.5.1.4.1.2.2.1";
constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
constexpr const char* kJpegBaseline = "1.2.840.10008.1.2.4.50";

TEST(Negotiation, EchoscuSucceedsWhateverTheCalledTitle) {
    RunningProvider provider;
    // Three different called titles, each expected to succeed.
    for (const char* called : {"SCP", "ANYTHING", "NIMBRE32"}) {
        auto echo = tool({"echoscu", "-aec", called, "127.0.0.1", std::to_string(provider.port())});
        EXPECT_EQ(echo.exitCode, 0) << called << echo.output;
    }
    // At least one echo request was logged by the provider.
    EXPECT_TRUE(provider.log.waitFor("-- Echo Request Received "));
}

// The provider runs in this process, so its end of the connection is one of our descriptors.
int acceptedSocket(int providerPort) {
    // Scans descriptors 0 to 1023 for an IPv4 socket whose local port is the provider's. The
    // listening socket shares that port but has no peer, so getpeername fails on it and only an
    // accepted connection matches. The first match is returned, or -1 if there is none.
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_in local{};
        // The lengths are declared inside the loop, so every call starts with the full structure
        // size.
        socklen_t length = sizeof local;
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
            local.sin_family == AF_INET && ntohs(local.sin_port) == providerPort &&
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0)
            return fd;
    }
    return -1;
}

// DCMTK turns Nagle off by itself when TCP_NODELAY is in the environment; unset, only the
// provider's own option can do it.
TEST(Negotiation, AcceptedConnectionsSendWithoutNagleDelay) {
    // Held for the whole test and set before the provider is built, so only the provider's own
    // setting can turn Nagle off.
    const korva::test::EnvironmentWithout noVariable("TCP_NODELAY");
    RunningProvider provider;
    Requestor peer;
    peer.propose(kVerification, {kExplicitLittle});
    ASSERT_TRUE(peer.connect(provider.port()).good());
    // Looked up only after connect has returned, when the provider has already accepted the
    // connection.
    const int fd = acceptedSocket(provider.port());
    ASSERT_GE(fd, 0);
    int noDelay = 0;
    socklen_t length = sizeof noDelay;
    ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
    // A nonzero value means Nagle's algorithm is off on the provider's end.
    EXPECT_NE(noDelay, 0);
    // An echo and a release after the check show the connection still works.
    EXPECT_TRUE(peer.echo().good());
    EXPECT_TRUE(peer.release().good());
}

TEST(Negotiation, AcknowledgesAnyTitleWithOurImplementationAndPreferredSyntaxes) {
    RunningProvider provider;
    Requestor peer;
    // The requestor lists Explicit Little first; the provider's preference must still win.
    peer.propose(kCt, {kExplicitLittle, kJpegBaseline});
    // Only this one transfer syntax is offered for verification, and the test expects the provider
    // to accept it.
    peer.propose(kVerification, {"1.2.840.10008.1.2.2"});
    // Study root find is offered but is expected to be refused, which acceptedSyntax reports as an
    // empty string.
    peer.propose(kStudyRootFind, {kExplicitLittle});
    // The second argument is the title the provider is called by.
    ASSERT_TRUE(peer.connect(provider.port(), "WHATEVER").good());
    // The acknowledgement's title field repeats the request's, as the upper layer requires.
    EXPECT_STREQ(peer.parameters()->DULparams.respondingAPTitle, "WHATEVER");
    // The implementation class UID and version name are compared verbatim with what the provider
    // sends.
    EXPECT_STREQ(peer.parameters()->theirImplementationClassUID, "1.2.999.5.71.3.0.3.3.1");
    EXPECT_STREQ(peer.parameters()->theirImplementationVersionName, "KORVA_DCMTK_331");
    // JPEG Baseline is accepted for CT even though the requestor listed it second.
    EXPECT_EQ(peer.acceptedSyntax(kCt), kJpegBaseline);
    EXPECT_EQ(peer.acceptedSyntax(kVerification), "1.2.840.10008.1.2.2");
    EXPECT_EQ(peer.acceptedSyntax(kStudyRootFind), "");
    EXPECT_TRUE(peer.echo().good());
    EXPECT_TRUE(peer.release().good());
    EXPECT_TRUE(provider.log.waitFor("** Association Release\n***** Connection closed\n"));
    // Checked after the release line has appeared, by which time the acknowledgement line is
    // already in the log.
    EXPECT_NE(provider.log.text().find("** Association Acknowledged (MSPDV "), std::string::npos);
}

TEST(Negotiation, NoAcceptableContextIsStillAcknowledgedAndSaysSo) {
    RunningProvider provider;
    Requestor peer;
    peer.propose(kStudyRootFind, {kExplicitLittle});
    // The association is acknowledged even though its only context is refused.
    ASSERT_TRUE(peer.connect(provider.port()).good());
    EXPECT_TRUE(provider.log.waitFor("        (but no valid presentation contexts)\n"));
    // The result of the release is not checked here.
    peer.release();
}

TEST(Negotiation, FindOnTheVerificationContextIsLoggedAndAborted) {
    RunningProvider provider;
    Requestor peer;
    peer.propose(kVerification, {kExplicitLittle});
    ASSERT_TRUE(peer.connect(provider.port()).good());
    // A C-FIND request is built by hand for the verification SOP class, on a context negotiated
    // only for verification.
    T_DIMSE_Message msg{};
    msg.CommandField = DIMSE_C_FIND_RQ;
    T_DIMSE_C_FindRQ& find = msg.msg.CFindRQ;
    find.MessageID = 1;
    OFStandard::strlcpy(find.AffectedSOPClassUID, kVerification, sizeof find.AffectedSOPClassUID);
    find.DataSetType = DIMSE_DATASET_PRESENT;
    find.Priority = DIMSE_PRIORITY_MEDIUM;
    DcmDataset query;
    query.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
    // Sent on presentation context ID 1, with the query as the data set.
    ASSERT_TRUE(DIMSE_sendMessageUsingMemoryData(peer.association(), 1, &msg, nullptr, &query,
                                                 nullptr, nullptr)
                    .good());
    // 0x20 is the C-FIND-RQ command field, which the provider reports it cannot handle.
    EXPECT_TRUE(provider.log.waitFor("storescp: Cannot handle command: 0x20\n"
                                     "$$ DIMSE Failure (aborting association):\n"));
    // The provider's A-ABORT ends the association on our side.
    T_DIMSE_Message reply;
    T_ASC_PresentationContextID presId = 0;
    // A nonblocking receive with a 10 s timeout is expected to fail, because the association is
    // gone.
    EXPECT_TRUE(
        DIMSE_receiveCommand(peer.association(), DIMSE_NONBLOCKING, 10, &presId, &reply, nullptr)
            .bad());
    EXPECT_TRUE(provider.log.waitFor("***** Connection closed\n"));
}

TEST(Negotiation, WrongApplicationContextIsRejectedPermanently) {
    RunningProvider provider;
    Requestor peer;
    peer.propose(kVerification, {kExplicitLittle});
    // The third argument replaces the application context name with 1.2.3.4.5.6.
    OFCondition cond = peer.connect(provider.port(), "ANY", "1.2.3.4.5.6");
    ASSERT_TRUE(cond == DUL_ASSOCIATIONREJECTED) << cond.text();
    T_ASC_RejectParameters rej = peer.rejection();
    EXPECT_EQ(rej.result, ASC_RESULT_REJECTEDPERMANENT);
    EXPECT_EQ(rej.source, ASC_SOURCE_SERVICEUSER);
    EXPECT_EQ(rej.reason, ASC_REASON_SU_APPCONTEXTNAMENOTSUPPORTED);
    EXPECT_TRUE(provider.log.waitFor(
        "** Association Rejected: bad application context name\n1.2.3.4.5.6\n"));
    // An echo after the rejection shows the provider is still serving.
    auto echo = tool({"echoscu", "127.0.0.1", std::to_string(provider.port())});
    EXPECT_EQ(echo.exitCode, 0) << echo.output;
}

} // namespace
} // namespace nimbre::test

namespace nimbre::test {
namespace {

// The toolkit's network output during one echo with the given debug switches.
std::string networkTraceOf(bool dulDebug, bool dimseDebug) {
    // Each call builds its own provider and turns on the general debug switch plus the chosen
    // layer switches; applyDebugSwitches pushes them into the toolkit. Both standard streams are
    // captured around one echo, and the switches are turned off again before returning.
    RunningProvider provider;
    provider.settings.Debug = true;
    provider.settings.DulDebug = dulDebug;
    provider.settings.DimseDebug = dimseDebug;
    provider.service().applyDebugSwitches();
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    auto echo = tool({"echoscu", "127.0.0.1", std::to_string(provider.port())});
    // Capture ends only after the close is logged, so every trace line of the association is
    // collected.
    provider.log.waitFor("***** Connection closed\n");
    std::string out = ::testing::internal::GetCapturedStdout();
    out += ::testing::internal::GetCapturedStderr();
    provider.settings.Debug = false;
    provider.service().applyDebugSwitches();
    // The echo's result is checked after capture has ended, so a failure message is not swallowed
    // into the trace.
    EXPECT_EQ(echo.exitCode, 0) << echo.output;
    return out;
}

TEST(DebugSwitches, UpperLayerAndMessageTracesAreSeparate) {
    // Three separate providers, one per switch setting. Each trace must hold only its own layer's
    // lines, and the all-off trace neither layer's.
    const std::string upperLayer = networkTraceOf(true, false);
    const std::string messages = networkTraceOf(false, true);
    const std::string neither = networkTraceOf(false, false);
    // The toolkit's trace lines of each layer.
    const std::string dul = "T: DUL ";
    const std::string dimse = "T: DIMSE ";
    EXPECT_NE(upperLayer.find(dul), std::string::npos) << upperLayer;
    EXPECT_EQ(upperLayer.find(dimse), std::string::npos) << upperLayer;
    EXPECT_NE(messages.find(dimse), std::string::npos) << messages;
    EXPECT_EQ(messages.find(dul), std::string::npos) << messages;
    EXPECT_EQ(neither.find(dul), std::string::npos) << neither;
    EXPECT_EQ(neither.find(dimse), std::string::npos) << neither;
}

} // namespace
} // namespace nimbre::test
