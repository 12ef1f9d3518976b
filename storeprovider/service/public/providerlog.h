// What the storage service needs from its host: a log sink callable from any thread and the
// activity state it reports (shown as tray icons 103, 104 and 105).
#pragma once

#include <string>

namespace nimbre {

class ProviderLog {
public:
    virtual ~ProviderLog() = default;
    // Writes one message whole; called from the polling thread and from every worker.
    virtual void write(const std::string& message) = 0;
};

enum class ProviderActivity { Inactive, Listening, Receiving };

} // namespace nimbre
