/*
 * Writes each diagnostic as one prefixed line and flushes it at once; verbose and debug lines pass
 * through the settings' switches, error lines always go out.
 */
#include "diagnostics.h"

#include "settings.h"

#include <cstdio>
#include <string>

namespace korva::ostrel {
namespace {
void writeLine(std::FILE* stream, std::string_view text) {
    std::string line = "Ostrel32: ";
    line.append(text);
    // The prefix keeps the line non-empty, so back() is valid; text already ending in a newline
    // gets no second one.
    if (line.back() != '\n')
        line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}
} // namespace

void logVerbose(std::string_view text) {
    if (verboseEnabled())
        writeLine(stdout, text);
}

void logDebug(std::string_view text) {
    if (debugEnabled())
        writeLine(stdout, text);
}

void logError(std::string_view text) {
    writeLine(stderr, text);
}

} // namespace korva::ostrel
