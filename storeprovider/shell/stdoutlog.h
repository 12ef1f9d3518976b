// The headless provider's log: every message goes whole to standard output.
#pragma once

#include "providerlog.h"

#include <mutex>

namespace nimbre {

class StdoutLog : public ProviderLog {
public:
    void write(const std::string& message) override;

private:
    std::mutex mutex_;
};

} // namespace nimbre
