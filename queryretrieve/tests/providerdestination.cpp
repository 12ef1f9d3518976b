/*
 * Runs the store provider as a child process inside a temporary directory and reports what it
 * received. The constructor creates the config, data, runtime and received subdirectories, starts
 * the provider with its XDG variables pointed at them, and polls it with echoscu until it answers.
 * After that, received() and clear() work on the received directory the provider writes into, and
 * output() reads back the log file the child process was given.
 */
#include "providerdestination.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fendra::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The listening socket comes before the service answers, so readiness is a verification that
// succeeds.
bool answersEcho(int port) {
    // echoscu gets 5 seconds per network step and the whole command 10 seconds, so a hung provider
    // cannot stall the poll.
    return korva::test::runCommand(
               {"echoscu", "-to", "5", "-aec", "SCP", "127.0.0.1", std::to_string(port)}, 10s)
               .exitCode == 0;
}

} // namespace

ProviderDestination::ProviderDestination(const std::string& aeTitle)
    : aeTitle_(aeTitle), port_(korva::test::freeLoopbackPort()) {
    for (const char* sub : {"config", "data", "runtime", "received"})
        fs::create_directories(dir_ / sub);
    // Mode 0700 with replace, as the XDG rules expect of a runtime directory.
    fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // Its own settings: no user setting is read or changed, and no running provider is met.
    process_ = korva::test::ChildProcess({KORVA_BIN_DIR "/nimbre32", "--headless", "--port",
                                          std::to_string(port_), "--destination",
                                          (dir_ / "received").string()},
                                         (dir_ / "nimbre32.log").string(),
                                         {{"XDG_CONFIG_HOME", (dir_ / "config").string()},
                                          {"XDG_DATA_HOME", (dir_ / "data").string()},
                                          {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()}});
    // Up to 60 tries half a second apart, ending early once the provider answers or exits; if it
    // never answers, ready_ stays false.
    for (int attempt = 0; attempt < 60 && !ready_ && process_.running(); ++attempt) {
        ready_ = answersEcho(port_);
        if (!ready_)
            std::this_thread::sleep_for(500ms);
    }
}

// Removes every entry inside received, subdirectories included, but keeps the directory itself for
// the provider.
void ProviderDestination::clear() {
    for (const auto& entry : fs::directory_iterator(dir_ / "received"))
        fs::remove_all(entry.path());
}

std::set<std::string> ProviderDestination::received() const {
    std::set<std::string> uids;
    // A file that will not load or has no SOP Instance UID is recorded under its file name, so a
    // comparison shows it rather than losing it.
    for (const fs::path& file : korva::test::dicomFilesBelow(dir_ / "received")) {
        DcmFileFormat dicom;
        OFString uid;
        if (dicom.loadFile(file.c_str()).good() &&
            dicom.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, uid).good())
            uids.insert(uid.c_str());
        else
            uids.insert("unreadable " + file.filename().string());
    }
    return uids;
}

std::string ProviderDestination::output() const {
    std::ifstream in(dir_ / "nimbre32.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace fendra::test
