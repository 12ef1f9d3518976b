// The exported C face of the network client: checks the arguments, runs one exchange and turns
// every failure, including an unexpected exception, into 0.
#include "contracts/ostrel32.h"

#include "diagnostics.h"
#include "echo_service.h"
#include "settings.h"
#include "store_service.h"

#include <cstring>
#include <exception>

namespace korva::ostrel {
namespace {

constexpr std::size_t maxAETitleLength = 16;

bool validAETitle(const char* title) {
    if (!title)
        return false;
    const std::size_t length = std::strlen(title);
    return length > 0 && length <= maxAETitleLength;
}

// The toolkit takes the peer as one "host:port" text: a colon in the host would let a port
// written there override the one given (and it connects to no IPv6 literal anyway).
bool validHost(const char* host) {
    return host && *host && !std::strchr(host, ':');
}

// An AE title longer than 16 characters would be cut by the toolkit and reach another entity.
bool makePeer(const char* calling, const char* called, const char* host, int port, Peer& peer) {
    if (!validAETitle(calling) || !validAETitle(called) || !validHost(host) || port < 1 ||
        port > 65535) {
        logError("invalid peer: AE titles need 1 to 16 characters, a host name or IPv4 address "
                 "and a port 1-65535");
        return false;
    }
    peer = {calling, called, host, port};
    return true;
}

template <typename Exchange> int guarded(Exchange exchange) {
    try {
        return exchange() ? 1 : 0;
    } catch (const std::exception& error) {
        logError(std::string("unexpected failure: ") + error.what());
    } catch (...) {
        logError("unexpected failure");
    }
    return 0;
}

} // namespace
} // namespace korva::ostrel

using namespace korva::ostrel;

int kvDcmEcho(const char* callingAETitle, const char* calledAETitle, const char* host, int port) {
    return guarded([&] {
        Peer peer;
        return makePeer(callingAETitle, calledAETitle, host, port, peer) && echoPeer(peer);
    });
}

int kvDcmStore(const char* callingAETitle, const char* calledAETitle, const char* host, int port,
               const char* filePath) {
    return guarded([&] {
        Peer peer;
        if (!makePeer(callingAETitle, calledAETitle, host, port, peer))
            return false;
        if (!filePath || !*filePath) {
            logError("no file to store");
            return false;
        }
        return storeFile(peer, filePath);
    });
}

void kvDcmSetDebug(int on) {
    setDebug(on != 0);
}
void kvDcmSetVerbose(int on) {
    setVerbose(on != 0);
}
void kvDcmSetTimeout(int seconds) {
    setTimeoutSeconds(seconds);
}
