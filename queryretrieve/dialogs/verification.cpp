#include "queryretrieve/dialogs/verification.h"

#ifdef KORVA_HAVE_OSTREL32
#include "contracts/ostrel32.h"
#endif

namespace fendra::dialogs {

Verifier networkClientVerifier() {
#ifdef KORVA_HAVE_OSTREL32
    return kvDcmEcho;
#else
    // A build without the network client cannot verify a peer, so Update reports the failure.
    return {};
#endif
}

} // namespace fendra::dialogs
