// The transport of every association the engine opens. Small DIMSE messages must not wait for
// the Nagle algorithm, whatever the environment says, so each socket gets TCP_NODELAY as soon
// as it is connected, before the association request goes out. Its connections wait for the
// archive in short slices, so that a cancellation ends a wait within a fraction of a second.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>

namespace fendra::engine {

class NoDelayTransportLayer : public DcmTransportLayer {
public:
    DcmTransportConnection* createConnection(DcmNativeSocketType openSocket,
                                             OFBool useSecureLayer) override;
};

class CancellableConnection : public DcmTCPConnection {
public:
    explicit CancellableConnection(DcmNativeSocketType openSocket) : DcmTCPConnection(openSocket) {}
    // False when nothing arrived within `timeout` seconds or the operation is being cancelled.
    OFBool networkDataAvailable(int timeout) override;
};

} // namespace fendra::engine
