// The DIMSE exchanges that run inside an established association: C-FIND with a per-response
// handler, and C-MOVE whose final status and failed sub-operations decide the outcome.
#pragma once

#include "queryretrieve/engine/operation.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>

namespace fendra::engine {

OFCondition runFindExchange(T_ASC_Association* association, DcmDataset& identifier,
                            const ResponseHandler& onResponse);
OFCondition runMoveExchange(T_ASC_Association* association, DcmDataset& identifier,
                            const std::string& destinationAE);

} // namespace fendra::engine
