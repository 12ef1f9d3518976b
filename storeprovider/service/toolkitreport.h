// How toolkit failures are reported: the "%8lx %s\n" error report on standard error and,
// while enabled, the live report of each raised condition through the provider log.
#pragma once

#include "providerlog.h"

#include <atomic>

class OFCondition;

namespace nimbre {

class ToolkitReport {
public:
    explicit ToolkitReport(ProviderLog& log) : log_(log) {}
    void setLiveReporting(bool enabled) { live_ = enabled; }
    // A failed toolkit call: the live report (if on), then the error report when `writeReport`.
    void failed(const OFCondition& condition, bool writeReport = true);

private:
    ProviderLog& log_;
    std::atomic<bool> live_{false};
};

} // namespace nimbre
