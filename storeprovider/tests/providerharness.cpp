/*
 * Runs the store service inside the test process and offers helpers around it. CapturingLog
 * gathers every message under a mutex, and waitFor polls that text for a fragment. RunningProvider
 * points the settings at a free loopback port and its own temporary directory, starts the service,
 * and calls pollTick from a background thread until stopPolling. The callback given to the service
 * copies reloaded_ into settings under reloadMutex_ and counts reloads, so setReloadedSettings
 * must come before the restart meant to load it. The destructor ends the poll, then shuts the
 * service down with a 5 s grace.
 */
#include "providerharness.h"

#include <algorithm>

namespace nimbre::test {

void CapturingLog::write(const std::string& message) {
    std::lock_guard lock(mutex_);
    text_ += message;
}

std::string CapturingLog::text() {
    std::lock_guard lock(mutex_);
    return text_;
}

// Copies the text under the lock every 20 ms, so writers are blocked only for the copy. A timeout
// of zero or less returns false without a single check.
bool CapturingLog::waitFor(const std::string& fragment, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (text().find(fragment) != std::string::npos)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

namespace {

// `adjust` runs last, so a test can override the port, destination or association limit chosen
// here.
ProviderSettings initialSettings(const fs::path& destination, int maxAssociations,
                                 const std::function<void(ProviderSettings&)>& adjust) {
    ProviderSettings s;
    s.PortNumber = korva::test::freeLoopbackPort();
    s.DestinationDirectory = destination.string();
    s.MaxNbAss = maxAssociations;
    if (adjust)
        adjust(s);
    return s;
}

} // namespace

// Members are built in declaration order: destination_ exists before settings names its path,
// settings is complete before reloaded_ copies it, and settings and log are both built before
// service_ receives them.
RunningProvider::RunningProvider(std::chrono::milliseconds pollPeriod, int maxAssociations,
                                 const std::function<void(ProviderSettings&)>& adjust)
    : settings(initialSettings(destination_.path(), maxAssociations, adjust)), reloaded_(settings),
      service_(settings, log, {}, [this] {
          std::lock_guard lock(reloadMutex_);
          settings = reloaded_;
          ++reloads_;
      }) {
    // When start fails no poller is created, so stopPolling finds nothing to join.
    if (service_.start())
        poller_ = std::thread([this, pollPeriod] {
            // stop_ is read only between ticks, so stopPolling can wait up to one tick plus one
            // pollPeriod.
            while (!stop_) {
                service_.pollTick();
                std::this_thread::sleep_for(pollPeriod);
            }
        });
}

RunningProvider::~RunningProvider() {
    stopPolling();
    service_.shutdown(5s);
}

void RunningProvider::stopPolling() {
    // Safe to call twice: after the first join the thread is no longer joinable.
    stop_ = true;
    if (poller_.joinable())
        poller_.join();
}

// Repeats 100 ms waits, so the result can come up to 100 ms past the deadline.
bool RunningProvider::requestWaiting(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline)
        if (service_.waitForRequest(100ms))
            return true;
    return false;
}

void RunningProvider::setReloadedSettings(const ProviderSettings& next) {
    std::lock_guard lock(reloadMutex_);
    reloaded_ = next;
}

// Sorted, because directory iteration order is unspecified and tests compare whole vectors.
std::vector<fs::path> RunningProvider::receivedFiles() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(destination_.path()))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> makeImages(const fs::path& dir, int count, int rows,
                                 const std::string& uidRoot, int bits) {
    const auto result = korva::test::runCommand(
        {"/usr/bin/python3", KORVA_SOURCE_DIR "/storeprovider/tests/make_ct_images.py",
         dir.string(), std::to_string(count), std::to_string(rows), uidRoot, std::to_string(bits)});
    std::vector<fs::path> files;
    // A failed script yields an empty list. Every entry of `dir` is listed, so `dir` should hold
    // only the new images.
    if (result.exitCode != 0)
        return files;
    for (const auto& entry : fs::directory_iterator(dir))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

korva::test::CommandResult tool(const std::vector<std::string>& argv) {
    // Passes a 120 s limit to runCommand, where makeImages and dump pass none.
    return korva::test::runCommand(argv, 120s);
}

// Prints the meta header and dataset fields for transfer syntax, implementation class UID,
// implementation version name and SOP instance UID. Only the output is returned, and the exit code
// is dropped.
std::string dump(const fs::path& file) {
    return korva::test::runCommand({"dcmdump", "-M", "-Un", "+P", "0002,0010", "+P", "0002,0012",
                                    "+P", "0002,0013", "+P", "0008,0018", file.string()})
        .output;
}

} // namespace nimbre::test
