#include "requestsummary.h"

#include <cstdio>

namespace nimbre {

void printMessage(T_DIMSE_Message& msg, T_ASC_PresentationContextID presId) {
    OFString text;
    DIMSE_dumpMessage(text, msg, DIMSE_INCOMING, nullptr, presId);
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace nimbre
