// The transport of every association the engine opens: small DIMSE messages must not wait for
// the Nagle algorithm, whatever the environment says, so each socket gets TCP_NODELAY as soon
// as it is connected, before the association request goes out.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dcmlayer.h>

namespace fendra::engine {

class NoDelayTransportLayer : public DcmTransportLayer {
public:
    DcmTransportConnection* createConnection(DcmNativeSocketType openSocket,
                                             OFBool useSecureLayer) override;
};

} // namespace fendra::engine
