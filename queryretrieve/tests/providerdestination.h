// The store provider (nimbre32 --headless) as the destination of the archives' moves, on a free
// port, with its own settings, data and runtime directories and its output in its own directory.
#pragma once

#include "korva_test_support.h"

#include <set>
#include <string>

namespace fendra::test {

class ProviderDestination {
public:
    // `aeTitle` is the name the archives know it by; the provider answers to any called title.
    explicit ProviderDestination(const std::string& aeTitle);
    bool ready() const { return ready_; }
    int port() const { return port_; }
    const std::string& aeTitle() const { return aeTitle_; }
    // Forgets what arrived so far.
    void clear();
    // SOP Instance UIDs of the files received so far.
    std::set<std::string> received() const;
    // What the provider printed, for failure messages.
    std::string output() const;

private:
    korva::test::TempDir dir_{"fendra-dest"};
    std::string aeTitle_;
    int port_;
    korva::test::ChildProcess process_;
    bool ready_ = false;
};

} // namespace fendra::test
