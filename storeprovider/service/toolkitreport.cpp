/*
 * Reports a failed toolkit call: its condition text goes to the provider log while live reporting
 * is on, except the one quoted text skipped below, and a combined number with the text goes to
 * standard error when asked.
 */
#include "toolkitreport.h"

#include <cstdio>
#include <cstring>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/ofstd/ofcond.h>

namespace nimbre {

void ToolkitReport::failed(const OFCondition& condition, bool writeReport) {
    const char* text = condition.text();
    if (live_ && std::strcmp(text, "DUL No PDVs available in current buffer") != 0) {
        log_.write(text);
        log_.write("\n");
    }
    if (writeReport) {
        // The module sits in the upper 16 bits and the code in the lower ones, so module 6 with
        // code 0x207 gives 0x60207, printed right-aligned in eight hex places.
        const unsigned long code =
            (static_cast<unsigned long>(condition.module()) << 16) | condition.code();
        std::fprintf(stderr, "%8lx %s\n", code, text);
        std::fflush(stderr);
    }
}

} // namespace nimbre
