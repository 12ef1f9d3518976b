/*
 * Writes the engine's traces, errors and reports to the streams set in settings, falling back to
 * stdout and stderr. Each write is flushed at once so that its text appears without waiting for a
 * buffer.
 */
#include "queryretrieve/engine/enginelog.h"

#include "queryretrieve/engine/enginesettings.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/ofstd/ofcond.h>

#include <cstdarg>
#include <sstream>

namespace fendra::engine {

std::FILE* outStream() {
    return settings().out ? settings().out : stdout;
}

std::FILE* errStream() {
    return settings().err ? settings().err : stderr;
}

namespace {

// Writes the prefix, the formatted text and a newline, then flushes.
void writeLine(std::FILE* stream, const char* prefix, const char* format, va_list args) {
    std::fputs(prefix, stream);
    std::vfprintf(stream, format, args);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

// trace writes only when verbose is set and debugTrace only when debug is set; errorLine always
// writes.
void trace(const char* format, ...) {
    if (!settings().verbose)
        return;
    va_list args;
    va_start(args, format);
    writeLine(outStream(), "", format, args);
    va_end(args);
}

void debugTrace(const char* format, ...) {
    if (!settings().debug)
        return;
    va_list args;
    va_start(args, format);
    writeLine(outStream(), "", format, args);
    va_end(args);
}

void errorLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine(errStream(), "[QS-ERROR]\t ", format, args);
    va_end(args);
}

void printOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Unlike the line writers, printOut adds no newline, so the caller's format must supply one.
    std::vfprintf(outStream(), format, args);
    va_end(args);
    std::fflush(outStream());
}

void printOutText(const std::string& text) {
    std::fputs(text.c_str(), outStream());
    std::fflush(outStream());
}

void errorReport(const OFCondition& condition) {
    // The module goes in the upper 16 bits. Module 6 with code 0x102 prints as "   60102", in hex
    // padded to eight characters.
    const unsigned long code =
        (static_cast<unsigned long>(condition.module()) << 16) | condition.code();
    std::fprintf(errStream(), "%8lx %s\n", code, condition.text());
    std::fflush(errStream());
}

void printDataset(DcmItem& dataset) {
    std::ostringstream text;
    // The dump is printed into a string first so that it reaches outStream like every other
    // report.
    dataset.print(text);
    printOutText(text.str());
}

} // namespace fendra::engine
