// Every association the engine opens runs on a socket with TCP_NODELAY, set by the library
// itself rather than by an environment variable.
#include "queryretrieve/engine/nodelaytransport.h"

#include <dcmtk/dcmnet/dcmtrans.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(NoDelayTransport, ConnectedSocketsGetTcpNoDelayWithoutTheEnvironment) {
    unsetenv("TCP_NODELAY");
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    int flag = -1;
    length = sizeof flag;
    getsockopt(client, IPPROTO_TCP, TCP_NODELAY, &flag, &length);
    EXPECT_EQ(flag, 0); // the system's default: Nagle on

    fendra::engine::NoDelayTransportLayer layer;
    const std::unique_ptr<DcmTransportConnection> connection(
        layer.createConnection(client, OFFalse));
    ASSERT_NE(connection, nullptr);
    flag = -1;
    getsockopt(client, IPPROTO_TCP, TCP_NODELAY, &flag, &length);
    EXPECT_NE(flag, 0);
    close(listener);
}

} // namespace
