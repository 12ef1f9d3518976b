// Prints the toolkit's summary of a received DIMSE request to standard output.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/dimse.h>

namespace nimbre {

void printMessage(T_DIMSE_Message& msg, T_ASC_PresentationContextID presId);

} // namespace nimbre
