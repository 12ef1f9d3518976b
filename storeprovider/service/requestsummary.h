// Prints the toolkit's listings of a received request and of association parameters to
// standard output, with peer-supplied text unable to start lines of its own.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

namespace nimbre {

void printMessage(const T_DIMSE_Message& msg, T_ASC_PresentationContextID presId);
void printParameters(T_ASC_Association* assoc, ASC_associateType direction);

} // namespace nimbre
