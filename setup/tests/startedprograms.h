// The installed viewer and store provider started by the commands of their menu entries or unit,
// offscreen in a fresh home: the viewer keeps running, the store provider answers echoscu on the
// port of its settings.
#pragma once

#include "korva_test_support.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace setup::test {

// A home directory of its own with the XDG folders below it.
class ScratchHome {
public:
    ScratchHome() = default;
    const std::filesystem::path& path() const { return dir_.path(); }
    std::map<std::string, std::string> environment() const;
    // Writes the store provider's settings in this home: its port and destination.
    void storeProviderSettings(int port, const std::filesystem::path& destination) const;

private:
    korva::test::TempDir dir_{"korva-home"};
};

// Every library that `program` loads is found, and the suite's own come from `directory`.
void expectSuiteLibrariesFrom(const std::filesystem::path& program,
                              const std::filesystem::path& directory);

void expectViewerKeepsRunning(const std::vector<std::string>& command,
                              const std::filesystem::path& workDir, const ScratchHome& home);
void expectProviderAnswersEcho(const std::vector<std::string>& command,
                               const std::filesystem::path& workDir, const ScratchHome& home);

} // namespace setup::test
