// The shared helpers against the real tools they drive: a DCMTK peer and Orthanc.
#include "korva_test_support.h"

#include <gtest/gtest.h>

using namespace korva::test;
using namespace std::chrono_literals;

// Covers three outcomes: a normal exit code with both output streams captured, -1 for a run cut
// off by the timeout, and 127 from execChild when execvp cannot find the program.
TEST(TestSupport, RunCommandCapturesOutputAndExitCode) {
    auto ok = runCommand({"sh", "-c", "echo hello; echo oops >&2; exit 3"});
    EXPECT_EQ(ok.exitCode, 3);
    EXPECT_NE(ok.output.find("hello"), std::string::npos);
    EXPECT_NE(ok.output.find("oops"), std::string::npos);
    EXPECT_EQ(runCommand({"sleep", "30"}, 200ms).exitCode, -1);
    EXPECT_EQ(runCommand({"/nonexistent/program"}).exitCode, 127);
}

// stop() returns -1 only when SIGKILL was needed, so this passes when storescp ends on SIGTERM;
// running() must then report false.
TEST(TestSupport, DcmtkPeerStartsAnswersAndStops) {
    TempDir dir;
    int port = freeLoopbackPort();
    ChildProcess storescp({"storescp", "-od", dir.path().string(), std::to_string(port)});
    ASSERT_TRUE(waitForPort(port));
    auto echo = runCommand({"echoscu", "127.0.0.1", std::to_string(port)});
    EXPECT_EQ(echo.exitCode, 0) << echo.output;
    EXPECT_NE(storescp.stop(), -1);
    EXPECT_FALSE(storescp.running());
}

// The Orthanc configuration allows echo from any caller, so echoscu needs only the called title.
TEST(TestSupport, OrthancStartsAndAnswersEchoAndRest) {
    OrthancServer orthanc("KORVA_PACS");
    ASSERT_TRUE(orthanc.running());
    EXPECT_EQ(orthanc.get("/system").status, 200);
    auto echo = runCommand({"echoscu", "-aec", "KORVA_PACS", "127.0.0.1",
                            std::to_string(orthanc.dicomPort())});
    EXPECT_EQ(echo.exitCode, 0) << echo.output;
}
