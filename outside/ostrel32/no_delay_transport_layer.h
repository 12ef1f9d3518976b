// The transport layer of our associations: plain TCP with Nagle's algorithm off, set on the
// socket as soon as it is connected, before the association request leaves.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dcmlayer.h>

namespace korva::ostrel {

// Small PDUs (commands, association and release requests) would otherwise wait for the
// delayed acknowledgement of the previous segment, about 40 ms each on Linux.
// KORVA_TCP_NODELAY=0 in the environment leaves Nagle on; it exists only so that the
// benchmark can show the difference.
class NoDelayTransportLayer : public DcmTransportLayer {
public:
    DcmTransportConnection* createConnection(DcmNativeSocketType openSocket,
                                             OFBool useSecureLayer) override;
};

} // namespace korva::ostrel
