// Helpers shared by the tests: temporary directories, free loopback ports, child processes
// (DCMTK tools, Orthanc, our own programs) with clean shutdown, and a tiny HTTP client.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korva::test {

// The whole content of `path`, empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
// Writes `content` as the whole of `path`.
void writeFile(const std::filesystem::path& path, const std::string& content);

// A fresh directory under the system temporary directory, removed with its content.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "korva-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int freeLoopbackPort();
// True once something accepts connections on 127.0.0.1:port, false after the time-out.
bool waitForPort(int port, std::chrono::milliseconds timeout = std::chrono::seconds(20));
// An environment variable unset for the lifetime of the object and restored after it, as in a
// shell that never heard of it.
class EnvironmentWithout {
public:
    explicit EnvironmentWithout(const char* name);
    ~EnvironmentWithout();
    EnvironmentWithout(const EnvironmentWithout&) = delete;
    EnvironmentWithout& operator=(const EnvironmentWithout&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The TCP_NODELAY option of this process's own socket connected to 127.0.0.1:port, found
// among its open descriptors; null when no such socket is open.
std::optional<bool> noDelayOfOwnConnectionTo(int port);

// A program started in the background; its standard output and error go to `logFile`
// (or are discarded). The destructor stops it: SIGTERM, then SIGKILL after a grace period.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const std::vector<std::string>& argv, const std::string& logFile = {},
                 const std::map<std::string, std::string>& extraEnv = {},
                 const std::filesystem::path& workDir = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    // Sends `signal` and waits for the exit; returns the exit code (128 + signal when killed),
    // or -1 when it had to be killed after `grace`.
    int stop(int signal = 15, std::chrono::milliseconds grace = std::chrono::seconds(10));
    // Waits for a voluntary exit; returns the exit code, or -1 on time-out (still running).
    int wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

struct CommandResult {
    int exitCode = -1;  // -1: did not finish in time (it was killed)
    std::string output; // standard output and error, interleaved
};

// Runs a program to its end (killed after `timeout`) and captures what it printed.
CommandResult runCommand(const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = std::chrono::seconds(120),
                         const std::map<std::string, std::string>& extraEnv = {});

struct HttpResponse {
    int status = 0; // 0: no answer
    std::string body;
};

// One HTTP/1.0 request to 127.0.0.1:port.
HttpResponse httpRequest(int port, const std::string& method, const std::string& path,
                         const std::string& body = {},
                         const std::string& contentType = "application/octet-stream");

// A remote application that an archive may send to.
struct KnownModality {
    std::string name;
    std::string aeTitle;
    int port;
};

// Orthanc as an archive on free loopback ports, with its own storage in a temporary directory.
class OrthancServer {
public:
    explicit OrthancServer(const std::string& aeTitle = "ORTHANC",
                           const std::vector<KnownModality>& modalities = {});
    bool running() const { return ready_; }
    int dicomPort() const { return dicomPort_; }
    int httpPort() const { return httpPort_; }
    const std::string& aeTitle() const { return aeTitle_; }
    // Uploads a DICOM file over REST; true when Orthanc stored it.
    bool upload(const std::filesystem::path& file);
    HttpResponse get(const std::string& path) { return httpRequest(httpPort_, "GET", path); }
    HttpResponse post(const std::string& path, const std::string& body) {
        return httpRequest(httpPort_, "POST", path, body, "application/json");
    }
    std::filesystem::path logFile() const { return dir_.path() / "orthanc.log"; }

private:
    TempDir dir_{"korva-orthanc"};
    std::string aeTitle_;
    int dicomPort_ = 0;
    int httpPort_ = 0;
    ChildProcess process_;
    bool ready_ = false;
};

// Where the generated sample study is (KORVA_SAMPLE_DIR), and every DICOM file below a folder.
std::filesystem::path sampleStudyDir();
std::vector<std::filesystem::path> dicomFilesBelow(const std::filesystem::path& dir);

} // namespace korva::test
