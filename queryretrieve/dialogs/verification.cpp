/*
 * Hands the network client's kvDcmEcho over unchanged as the Verifier.
 */
#include "queryretrieve/dialogs/verification.h"

#include "contracts/ostrel32.h"

namespace fendra::dialogs {

Verifier networkClientVerifier() {
    return kvDcmEcho;
}

} // namespace fendra::dialogs
