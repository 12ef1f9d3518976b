// The listener's transport layer and the watch it reports to: each accepted socket reaches the
// accepting thread at once, before the association request is read from it, and every read
// from a peer is bounded in time and in PDU size.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <functional>

struct T_ASC_Association;

namespace nimbre {

// Installed on the listening network; turns Nagle off on every socket it accepts, so no peer
// waits on delayed acknowledgements of small PDUs, then tells the thread's watch. A connection
// first waits at most `requestTimeoutSeconds` for each read (the association request).
class AcceptingTransportLayer : public DcmTransportLayer {
public:
    explicit AcceptingTransportLayer(int requestTimeoutSeconds)
        : requestTimeoutSeconds_(requestTimeoutSeconds) {}
    DcmTransportConnection* createConnection(DcmNativeSocketType openSocket,
                                             OFBool useSecureLayer) override;

private:
    int requestTimeoutSeconds_;
};

// Once the association is running, each read waits at most `seconds` for the peer.
void setReadTimeout(T_ASC_Association* assoc, int seconds);

// While it lives, a socket this thread accepts goes to `onAccepted`. Knowing the moment of the
// accept lets the service tell a taken request from a waiting one, and abort a peer that
// connects but never sends its request.
class AcceptWatch {
public:
    explicit AcceptWatch(std::function<void(int socket)> onAccepted);
    ~AcceptWatch();
    AcceptWatch(const AcceptWatch&) = delete;
    AcceptWatch& operator=(const AcceptWatch&) = delete;

private:
    friend class AcceptingTransportLayer;
    std::function<void(int)> onAccepted_;
    AcceptWatch* previous_;
};

} // namespace nimbre
