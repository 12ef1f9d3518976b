/*
 * Collects the PDV fragments of one command set, using PDVs already buffered before reading
 * another P-DATA PDU. It checks that every fragment is a command PDV on the same presentation
 * context, that the context was accepted, and that the total stays within kMaxCommandSetBytes,
 * then hands the bytes to parseCommandSet.
 */
#include "messagereader.h"

#include "commandset.h"

#include <vector>

namespace nimbre {
namespace {

makeOFConditionConst(kCommandTooLong, OFM_dcmnet, 0x7F12, OF_error,
                                       "Command set refused: longer than any command");

} // namespace

OFCondition MessageReader::nextPdv(DUL_PDV& pdv) {
    if (DUL_NextPDV(&assoc_->DULassociation, &pdv).good())
        return EC_Normal;
    // A new PDU is read only when no buffered PDV is left, waiting at most timeoutSeconds_.
    OFCondition cond = DUL_ReadPDVs(&assoc_->DULassociation, nullptr, DUL_NOBLOCK, timeoutSeconds_);
    // A P-DATA PDU is what this reads; everything else (release, abort, time-out) ends here.
    if (cond != DUL_PDATAPDUARRIVED)
        return cond.bad() ? cond : DIMSE_READPDVFAILED;
    cond = DUL_NextPDV(&assoc_->DULassociation, &pdv);
    return cond.good() ? EC_Normal : DIMSE_READPDVFAILED;
}

OFCondition MessageReader::receiveCommand(T_DIMSE_Message& msg,
                                          T_ASC_PresentationContextID& presId) {
    std::vector<unsigned char> bytes;
    presId = 0;
    for (bool first = true;; first = false) {
        DUL_PDV pdv{};
        OFCondition cond = nextPdv(pdv);
        if (cond.bad())
            return cond;
        if (pdv.pdvType != DUL_COMMANDPDV)
            return DIMSE_UNEXPECTEDPDVTYPE;
        if (first)
            presId = pdv.presentationContextID;
        else if (pdv.presentationContextID != presId)
            return DIMSE_NOVALIDPRESENTATIONCONTEXTID;
        // Compared against the room that is left, so the sum cannot overflow. With 65000 bytes
        // held, a 600-byte fragment exceeds the 536 bytes that remain of 65536.
        if (pdv.fragmentLength > kMaxCommandSetBytes - bytes.size())
            return kCommandTooLong;
        const auto* data = static_cast<const unsigned char*>(pdv.data);
        bytes.insert(bytes.end(), data, data + pdv.fragmentLength);
        if (pdv.lastPDV)
            break;
    }
    // The context from the first fragment must be one that was accepted during negotiation.
    T_ASC_PresentationContext context;
    if (ASC_findAcceptedPresentationContext(assoc_->params, presId, &context).bad())
        return DIMSE_NOVALIDPRESENTATIONCONTEXTID;
    return parseCommandSet(bytes, msg);
}

} // namespace nimbre
