// Every association the engine opens runs on a socket with TCP_NODELAY, set by the library
// itself rather than by an environment variable.
#include "queryretrieve/engine/nodelaytransport.h"

#include "korva_test_support.h"
#include "queryretrieve/engine/enginesettings.h"
#include "queryretrieve/fendra32.h"
#include "queryretrieve/tests/capturedlog.h"
#include "queryretrieve/tests/loopbacklistener.h"

#include <dcmtk/dcmnet/dcmtrans.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(NoDelayTransport, ConnectedSocketsGetTcpNoDelayWithoutTheEnvironment) {
    const korva::test::EnvironmentWithout environment("TCP_NODELAY");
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

TEST(NoDelayTransport, EngineAssociationsTurnNagleOffByThemselves) {
    const korva::test::EnvironmentWithout environment("TCP_NODELAY");
    const fendra::test::CapturedLog log;
    auto& timeouts = fendra::engine::settings().timeouts;
    timeouts.acseSeconds = 5; // bounds the wait should the option never show
    // Connected into the backlog and never answered: the operation waits for the association
    // answer while this thread looks at its socket.
    std::optional<fendra::test::LoopbackListener> listener(std::in_place, 1);
    ASSERT_TRUE(listener->listening());
    const int port = listener->port();

    std::atomic<bool> finished{false};
    int result = -1;
    std::thread operation([&] {
        DicomPeer peer{};
        std::strcpy(peer.host, "127.0.0.1");
        std::strcpy(peer.aeTitle, "SILENT");
        peer.port = port;
        StudyRecord* studies = nullptr;
        result = kvFendraGetStudyList("KORVA", &peer, nullptr, &studies, nullptr);
        kvFendraClearStudyList(studies);
        finished = true;
    });
    // The option is set right after connecting; a look in between may still see it off.
    std::optional<bool> noDelay;
    while (!finished && noDelay != true) {
        noDelay = korva::test::noDelayOfOwnConnectionTo(port);
        std::this_thread::sleep_for(5ms);
    }
    listener.reset(); // resets the waiting connection, so the operation ends now
    operation.join();
    timeouts = {};

    EXPECT_EQ(noDelay, std::optional<bool>(true));
    EXPECT_EQ(result, 0);
}

} // namespace
