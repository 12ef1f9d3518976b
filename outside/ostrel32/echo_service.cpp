/*
 * Verifies a peer with one C-ECHO over an association that proposes only the Verification SOP
 * class in explicit and implicit little endian.
 */
#include "echo_service.h"

#include "diagnostics.h"
#include "network.h"
#include "settings.h"

#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/diutil.h>

namespace korva::ostrel {

bool echoPeer(const Peer& peer) {
    Network network(timeoutSeconds());
    if (!network.ready())
        return false;
    Association association(
        network, peer,
        {{UID_VerificationSOPClass,
          {UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax}}});
    // Explicit is preferred but either accepted syntax will do. When the association never came
    // up, request has already logged why, so only an established but refusing peer gets a line
    // here.
    if (!association
             .acceptedContext(UID_VerificationSOPClass, UID_LittleEndianExplicitTransferSyntax)
             .id) {
        if (association.established())
            logError("the peer does not accept verification");
        return false;
    }
    DIC_US status = 0;
    DcmDataset* statusDetail = nullptr;
    const OFCondition condition =
        DIMSE_echoUser(association.get(), association.get()->nextMsgID++, DIMSE_NONBLOCKING,
                       association.timeoutSeconds(), &status, &statusDetail);
    // The status detail is not used and is freed at once.
    delete statusDetail;
    if (condition.bad()) {
        logError(std::string("C-ECHO failed: ") + condition.text());
        // After a failed exchange the peer's state is unknown, so it is aborted rather than
        // released.
        association.abortOnClose();
        return false;
    }
    logVerbose("C-ECHO response status " + std::string(DU_cechoStatusString(status)));
    return status == STATUS_Success;
}

} // namespace korva::ostrel
