// The tray program's session log: standard output and error redirected into the file named by
// the "LogFile" setting, else into the program directory's "Nimbre-log.txt", else nowhere.
#pragma once

#include "platform/sessionlog.h"

#include <string>

namespace nimbre {

class ProviderSessionLog {
public:
    // Opens (or reopens) the log; false when neither file could be opened.
    bool open(const std::string& logFile);
    // The start-up header: 54 asterisks around "* Nimbre Session : " and the date.
    void writeHeader();
    void close();
    bool isOpen() const { return log_.isOpen(); }
    const std::string& path() const { return log_.path(); }

private:
    platform::SessionLog log_;
};

} // namespace nimbre
