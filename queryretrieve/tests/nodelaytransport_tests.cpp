// Every association the engine opens runs on a socket with TCP_NODELAY, set by the library
// itself rather than by an environment variable.
#include "queryretrieve/engine/nodelaytransport.h"

#include "queryretrieve/tests/loopbacklistener.h"

#include <dcmtk/dcmnet/dcmtrans.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

TEST(NoDelayTransport, ConnectedSocketsGetTcpNoDelayWithoutTheEnvironment) {
    unsetenv("TCP_NODELAY");
    const fendra::test::LoopbackListener listener(1);
    ASSERT_TRUE(listener.listening());
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<const sockaddr*>(&listener.address()),
                      sizeof listener.address()),
              0);

    int flag = -1;
    socklen_t length = sizeof flag;
    getsockopt(client, IPPROTO_TCP, TCP_NODELAY, &flag, &length);
    EXPECT_EQ(flag, 0); // the system's default: Nagle on

    fendra::engine::NoDelayTransportLayer layer;
    const std::unique_ptr<DcmTransportConnection> connection(
        layer.createConnection(client, OFFalse));
    ASSERT_NE(connection, nullptr);
    flag = -1;
    getsockopt(client, IPPROTO_TCP, TCP_NODELAY, &flag, &length);
    EXPECT_NE(flag, 0);
}

} // namespace
