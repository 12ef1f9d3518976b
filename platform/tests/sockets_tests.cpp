/*
 * Checks that, after startSockets, writing to a pipe with no reader fails with EPIPE instead of
 * SIGPIPE ending the test process.
 */
#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace platform {
namespace {

TEST(Sockets, WritingToAClosedPeerFailsInsteadOfEndingTheProgram) {
    ASSERT_TRUE(startSockets());
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    errno = 0;
    EXPECT_EQ(write(pipeEnds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(pipeEnds[1]);
}

} // namespace
} // namespace platform
