// The query engine's process-wide settings: trace switches, information model, time-outs,
// the streams its lines go to and the hook that shows its one message box.
#pragma once

#include <cstdio>
#include <functional>

namespace fendra::engine {

struct Timeouts {
    int connectSeconds = 30; // TCP connect to the archive
    // A hung archive is given up after these; a technician cannot wait for minutes.
    int acseSeconds = 60;  // association request and release
    int dimseSeconds = 60; // each C-FIND / C-MOVE response
};

struct EngineSettings {
    bool verbose = false;
    bool debug = false;
    bool patientRoot = false;
    Timeouts timeouts;
    // Trace lines and printouts; error lines and toolkit reports. Null: stdout, stderr.
    std::FILE* out = nullptr;
    std::FILE* err = nullptr;
    // Shows a modal message (text, title); unset: the text only goes to the log.
    std::function<void(const char* text, const char* title)> showMessage;
};

// One copy per process; operations run one at a time, so nothing is locked.
EngineSettings& settings();

// SOP classes of the current information model.
const char* findModel();
const char* moveModel();

} // namespace fendra::engine
