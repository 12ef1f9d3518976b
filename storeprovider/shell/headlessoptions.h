// The command line of the headless provider: "--headless" and the per-run overrides of the
// stored settings.
#pragma once

#include "providersettings.h"

#include <optional>
#include <string>
#include <vector>

namespace nimbre {

struct HeadlessOptions {
    bool headless = false;
    std::optional<int> port;
    std::optional<std::string> destination;
    std::optional<int> maxAssociations;
    bool quiet = false;
    std::string error; // empty when the command line was understood
};

HeadlessOptions parseHeadlessOptions(const std::vector<std::string>& args);
// The overrides of this run, applied again after every settings reload.
void applyOverrides(const HeadlessOptions& options, ProviderSettings& settings);

} // namespace nimbre
