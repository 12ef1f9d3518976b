// Reads DIMSE messages from an accepted association PDV by PDV, each wait bounded by the
// network time-out, so that neither a silent peer nor a hostile command set can hold a worker.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

namespace nimbre {

class MessageReader {
public:
    MessageReader(T_ASC_Association* assoc, int timeoutSeconds)
        : assoc_(assoc), timeoutSeconds_(timeoutSeconds) {}

    // The next PDV; a release request or an abort of the peer arrives as the condition.
    OFCondition nextPdv(DUL_PDV& pdv);
    // The next command, gathered (bounded), checked and parsed.
    OFCondition receiveCommand(T_DIMSE_Message& msg, T_ASC_PresentationContextID& presId);

private:
    T_ASC_Association* assoc_;
    int timeoutSeconds_;
};

} // namespace nimbre
