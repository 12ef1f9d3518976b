// The engine's two writers (trace lines on the output stream, "[QS-ERROR]" lines on the error
// stream), the toolkit error report and data set printouts, all flushed at once.
#pragma once

#include <cstdio>
#include <string>

class OFCondition;
class DcmItem;

namespace fendra::engine {

std::FILE* outStream();
std::FILE* errStream();

// Text and a line feed on the output stream, only when verbose is set.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, only when debug is set.
void debugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "[QS-ERROR]\t " + text + line feed on the error stream, always.
void errorLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Raw text on the output stream, always.
void printOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printOutText(const std::string& text);
// The condition as "%8lx %s\n" on the error stream.
void errorReport(const OFCondition& condition);
// The toolkit's printout of a data set on the output stream.
void printDataset(DcmItem& dataset);

} // namespace fendra::engine
