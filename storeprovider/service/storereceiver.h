// One C-STORE: receives the data set into memory, checked fragment by fragment, then writes it
// as a DICOM file (with meta header) named after its class prefix and SOP Instance UID, and
// answers with the resulting status.
#pragma once

#include "messagereader.h"
#include "servicecontext.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dimse.h>

namespace nimbre {

OFCondition receiveStore(const ServiceContext& ctx, const AssociationSwitches& sw,
                         MessageReader& reader, T_ASC_Association* assoc, T_DIMSE_Message& msg,
                         T_ASC_PresentationContextID presId);

} // namespace nimbre
