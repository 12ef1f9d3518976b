// The DIMSE exchanges that run inside an established association: C-FIND with a per-response
// handler, and C-MOVE. Both wait for each response in a way a cancellation can end: C-CANCEL
// first, then a failure that makes the caller abort the association.
#pragma once

#include "queryretrieve/engine/operation.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

namespace fendra::engine {

OFCondition runFindExchange(T_ASC_Association* association, DcmDataset& identifier,
                            const ResponseHandler& onResponse);
OFCondition runMoveExchange(T_ASC_Association* association, DcmDataset& identifier,
                            const std::string& destinationAE);

// The next response command of the exchange `messageId`. Once a cancellation is asked for it
// sends C-CANCEL, then waits for the archive only until the grace is over.
OFCondition receiveResponse(T_ASC_Association* association, T_ASC_PresentationContextID context,
                            DIC_US messageId, T_DIMSE_Message& response, DcmDataset** statusDetail);
// A final status that is neither a success nor a warning: the exchange did not do its work.
OFCondition judgeFinalStatus(const char* service, Uint16 status, const char* statusText);
// A response that is not the awaited one.
OFCondition unexpectedResponse();
// The condition of an exchange given up after its C-CANCEL.
OFCondition cancelledCondition();
// The condition of an exchange the archive ended as asked by C-CANCEL: the association can be
// released, but the operation did not do its work.
OFCondition stoppedOnCancelCondition();
// The outcome of a final status `status` given the cancellation state.
OFCondition judgeFinalStatusAfterCancel(const char* service, Uint16 status, const char* text);

} // namespace fendra::engine
