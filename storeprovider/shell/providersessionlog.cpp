/*
 * Opens the session log, trying the configured file first and then a fixed file in the program
 * directory, and writes its header and closes it through platform::SessionLog.
 */
#include "providersessionlog.h"

#include "platform/programdir.h"

namespace nimbre {

bool ProviderSessionLog::open(const std::string& logFile) {
    using Mode = platform::SessionLog::Mode;
    return log_.open(logFile, Mode::Redirect) ||
           log_.open(platform::programDirectory() + "/Nimbre-log.txt", Mode::Redirect);
}

void ProviderSessionLog::writeHeader() {
    log_.writeHeader(54, "* Nimbre Session : ");
}

void ProviderSessionLog::close() {
    log_.close(platform::FlushOrder::StdoutFirst);
}

} // namespace nimbre
