#include "acceptwatch.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace nimbre {
namespace {

// The toolkit accepts inside its receive call, on the caller's thread.
thread_local AcceptWatch* currentWatch = nullptr;

} // namespace

AcceptWatch::AcceptWatch(std::function<void(int)> onAccepted)
    : onAccepted_(std::move(onAccepted)), previous_(currentWatch) {
    currentWatch = this;
}

AcceptWatch::~AcceptWatch() {
    currentWatch = previous_;
}

DcmTransportConnection* AcceptingTransportLayer::createConnection(DcmNativeSocketType openSocket,
                                                                  OFBool useSecureLayer) {
    const int on = 1;
    setsockopt(openSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (currentWatch)
        currentWatch->onAccepted_(openSocket);
    return DcmTransportLayer::createConnection(openSocket, useSecureLayer);
}

} // namespace nimbre
