/*
 * Builds the installer's distribution directory. It creates the output directory, compresses each
 * entry of setup::kDistributionFiles to SZDD under its source name, then copies the setup program
 * in as "setup". If the directory cannot be created, the build stops at once. Any later failure is
 * added to errors as its own line and the work goes on, so a single call names every file that
 * failed.
 */
#include "tools/distribution/distributionbuilder.h"

#include "setup/distributiontable.h"
#include "tools/distribution/szdd_writer.h"

#include <filesystem>
#include <system_error>

namespace distribution {

bool buildDistribution(const std::string& programDirectory, const std::string& outputDirectory,
                       const std::string& setupProgram, std::string& errors) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(outputDirectory, error);
    if (error) {
        errors += outputDirectory + ": " + error.message() + "\n";
        return false;
    }
    bool complete = true;
    for (const setup::DistributionFile& file : setup::kDistributionFiles) {
        fs::path source = fs::path(programDirectory) / file.installedName;
        fs::path target = fs::path(outputDirectory) / setup::sourceName(file.installedName);
        if (!szddCompressFile(source.string(), target.string())) {
            errors += source.string() + ": cannot be compressed into " + target.string() + "\n";
            complete = false;
        }
    }
    if (!setupProgram.empty()) {
        // The copy always gets the fixed name "setup", whatever the source file is called, and
        // overwrite_existing lets a rebuild replace an earlier copy.
        fs::copy_file(setupProgram, fs::path(outputDirectory) / "setup",
                      fs::copy_options::overwrite_existing, error);
        if (error) {
            errors += setupProgram + ": " + error.message() + "\n";
            complete = false;
        }
    }
    return complete;
}

} // namespace distribution
