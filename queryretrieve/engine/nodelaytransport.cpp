#include "queryretrieve/engine/nodelaytransport.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace fendra::engine {

DcmTransportConnection* NoDelayTransportLayer::createConnection(DcmNativeSocketType openSocket,
                                                                OFBool useSecureLayer) {
    const int on = 1;
    setsockopt(openSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return DcmTransportLayer::createConnection(openSocket, useSecureLayer);
}

} // namespace fendra::engine
