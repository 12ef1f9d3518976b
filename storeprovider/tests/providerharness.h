// Test helpers for the store provider: the service running in this process on a free loopback
// port with a captured log, a DCMTK requestor for crafted associations, and image fixtures.
#pragma once

#include "korva_test_support.h"
#include "providerlog.h"
#include "providersettings.h"
#include "storeservice.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nimbre::test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class CapturingLog : public ProviderLog {
public:
    void write(const std::string& message) override;
    std::string text();
    // True once `fragment` appears, false after `timeout`.
    bool waitFor(const std::string& fragment, std::chrono::milliseconds timeout = 20s);

private:
    std::mutex mutex_;
    std::string text_;
};

// The service with the host's 500 ms poll (or a faster one), stopped at the end of the test.
class RunningProvider {
    korva::test::TempDir destination_{"nimbre-dest"}; // first: the settings name it

public:
    explicit RunningProvider(std::chrono::milliseconds pollPeriod = 500ms, int maxAssociations = 5,
                             const std::function<void(ProviderSettings&)>& adjust = {});
    ~RunningProvider();
    int port() const { return settings.PortNumber; }
    const fs::path& destination() const { return destination_.path(); }
    // What the next idle restart loads.
    void setReloadedSettings(const ProviderSettings& next);
    int reloads() const { return reloads_; }
    std::vector<fs::path> receivedFiles() const;
    StoreService& service() { return service_; }
    // Ends the host's poll, as a host does before it shuts the service down.
    void stopPolling();
    // With the poll stopped: true once an association request waits on the listener.
    bool requestWaiting(std::chrono::milliseconds timeout = 20s);

    ProviderSettings settings;
    CapturingLog log;

private:
    std::mutex reloadMutex_;
    ProviderSettings reloaded_;
    std::atomic<int> reloads_{0};
    StoreService service_;
    std::atomic<bool> stop_{false};
    std::thread poller_;
};

// Writes `count` test images (CT, or secondary capture when `bits` is 8) with the UID root.
std::vector<fs::path> makeImages(const fs::path& dir, int count, int rows = 64,
                                 const std::string& uidRoot = "1.2.999.5.71.3.9.6.1",
                                 int bits = 12);
// Runs a DCMTK tool and returns its result (the output is kept for failure messages).
korva::test::CommandResult tool(const std::vector<std::string>& argv);
std::string dump(const fs::path& file);

} // namespace nimbre::test
