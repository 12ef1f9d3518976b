/*
 * Sets TCP_NODELAY, or clears it when the environment asks, on each connected socket, then leaves
 * the toolkit's own layer to build the plain connection.
 */
#include "no_delay_transport_layer.h"

#include "diagnostics.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>

namespace korva::ostrel {
namespace {
bool noDelayWanted() {
    const char* knob = std::getenv("KORVA_TCP_NODELAY");
    // Only exactly "0" turns it off; unset, empty or any other value, such as "false", keeps it
    // on.
    return !(knob && std::strcmp(knob, "0") == 0);
}
} // namespace

DcmTransportConnection* NoDelayTransportLayer::createConnection(DcmNativeSocketType openSocket,
                                                                OFBool useSecureLayer) {
    const int noDelay = noDelayWanted() ? 1 : 0;
    // A failure is logged but does not stop the connection.
    if (setsockopt(openSocket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay) != 0)
        logError(std::string("cannot set TCP_NODELAY: ") + std::strerror(errno));
    else
        logDebug(noDelay ? "TCP_NODELAY set on the connection" : "Nagle's algorithm left on");
    return DcmTransportLayer::createConnection(openSocket, useSecureLayer);
}

} // namespace korva::ostrel
