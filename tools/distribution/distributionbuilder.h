// Writes the installer's distribution directory: setup and the compressed files it installs.
#pragma once

#include <string>

namespace distribution {

// Compresses each file of the installer's table from `programDirectory` into `outputDirectory`
// under its source name and copies the setup program (when given) beside them. Failures are
// written to `errors`, one line each; false when anything is missing or cannot be written.
bool buildDistribution(const std::string& programDirectory, const std::string& outputDirectory,
                       const std::string& setupProgram, std::string& errors);

} // namespace distribution
