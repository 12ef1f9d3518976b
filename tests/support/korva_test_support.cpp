/*
 * Implements the test helpers on POSIX calls: mkdtemp for temporary directories, loopback sockets
 * for picking and probing ports, fork and exec for background and captured child processes, a
 * blocking HTTP/1.0 client, and an Orthanc launcher built from those pieces. ChildProcess and
 * runCommand both go through execChild, which sets up the child's output, input, environment and
 * working directory before exec. ChildProcess stores the wait status the first time running()
 * reaps the child, and wait and stop then read that stored value. OrthancServer picks two free
 * ports, writes a configuration into its own temporary directory, starts the server and waits
 * until both ports answer.
 */
#include "korva_test_support.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace korva::test {

// If the file cannot be opened, the stream iterators yield nothing and the result is empty.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates any existing file; a failure to open is not reported.
void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary).write(content.data(), std::streamsize(content.size()));
}
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TempDir::TempDir(const std::string& prefix) {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a writable buffer
    // and not a temporary string.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails or the
    // directory is already gone.
    fs::remove_all(path_, ignored);
}

namespace {

// Port 0 asks the kernel to choose a port at bind time, which is what freeLoopbackPort relies on.
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Closes the descriptor at scope exit; a negative value from a failed socket() is skipped.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Replaces the child's process image; only async-signal-safe calls after fork.
[[noreturn]] void execChild(const std::vector<std::string>& argv, int outFd,
                            const std::map<std::string, std::string>& extraEnv,
                            const fs::path& workDir) {
    // Standard output and standard error share one descriptor, so their text is interleaved in the
    // log or pipe.
    if (outFd >= 0) {
        dup2(outFd, 1);
        dup2(outFd, 2);
    }
    // Standard input from /dev/null keeps a child from blocking on the test's terminal.
    int nullIn = open("/dev/null", O_RDONLY);
    if (nullIn >= 0)
        dup2(nullIn, 0);
    for (const auto& [name, value] : extraEnv)
        setenv(name.c_str(), value.c_str(), 1);
    // Exit code 126 for a bad working directory keeps that case apart from 127, which means exec
    // failed.
    if (!workDir.empty() && chdir(workDir.c_str()) != 0)
        _exit(126);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // execvp searches PATH, so bare tool names such as storescp work; it returns only on failure.
    execvp(args[0], args.data());
    _exit(127);
}

// Maps a wait status to a shell-style code: a child ended by SIGTERM (15) gives 128 + 15 = 143.
// The result is -1 only when the child neither exited nor was signaled.
int exitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

// Binds port 0 and reads back the port the kernel chose. The socket closes on return, so another
// process may take the port before the caller binds it. Returns 0 when socket or bind fails.
int freeLoopbackPort() {
    Fd sock{::socket(AF_INET, SOCK_STREAM, 0)};
    sockaddr_in address = loopback(0);
    if (sock.fd < 0 || ::bind(sock.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return 0;
    socklen_t length = sizeof address;
    getsockname(sock.fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Each attempt opens a fresh socket, because a socket whose connect failed cannot be used for
// another try. It retries every 50 ms until the deadline.
bool waitForPort(int port, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        Fd sock{::socket(AF_INET, SOCK_STREAM, 0)};
        sockaddr_in address = loopback(port);
        if (::connect(sock.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The value is copied before unsetenv, since the pointer from getenv may not stay valid once the
// variable changes.
EnvironmentWithout::EnvironmentWithout(const char* name) : name_(name) {
    if (const char* value = std::getenv(name))
        saved_ = value;
    ::unsetenv(name);
}

// Only a variable that existed beforehand is restored; one that was absent stays unset.
EnvironmentWithout::~EnvironmentWithout() {
    if (saved_)
        ::setenv(name_, saved_->c_str(), 1);
}

// Each /proc/self/fd entry name is read as a descriptor number. Descriptors that are not IPv4
// sockets connected to that port fail getpeername or the family and port checks, and are skipped.
std::optional<bool> noDelayOfOwnConnectionTo(int port) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
            peer.sin_family != AF_INET || ntohs(peer.sin_port) != port)
            continue;
        // Returns on the first matching socket whose option can be read.
        int flag = 0;
        length = sizeof flag;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &flag, &length) == 0)
            return flag != 0;
    }
    return std::nullopt;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& logFile,
                           const std::map<std::string, std::string>& extraEnv,
                           const fs::path& workDir) {
    // Opened before fork so the child inherits it. Append mode keeps earlier content in the log.
    // The parent closes its own copy afterward.
    int outFd =
        open(logFile.empty() ? "/dev/null" : logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // If fork fails, pid_ stays negative and started() reports false. The child never returns from
    // execChild.
    pid_ = fork();
    if (pid_ == 0)
        execChild(argv, outFd, extraEnv, workDir);
    if (outFd >= 0)
        ::close(outFd);
}

// A child that running() has already reaped is left alone.
ChildProcess::~ChildProcess() {
    if (pid_ > 0 && running())
        stop();
}

// The source's pid_ becomes -1, so its destructor does not stop the process this object now owns.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

// Stops the process this object currently owns before taking over the other one.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        if (pid_ > 0 && running())
            stop();
        pid_ = std::exchange(other.pid_, -1);
        status_ = other.status_;
    }
    return *this;
}

// Reaps the child without blocking and stores its status in status_. After that, every call
// returns false without calling waitpid again.
bool ChildProcess::running() {
    if (pid_ <= 0 || status_ != -1)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

// Polls running() every 20 ms. The exit code comes from the stored status, which is still -1 here
// only when there never was a child.
int ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(20ms);
    }
    return status_ == -1 ? -1 : exitCodeOf(status_);
}

// Sends the signal only while the child is still running, then waits up to grace. If the child is
// still alive after that, it gets SIGKILL and up to 5 s more, and the result is -1. A child that
// exits on the default SIGTERM returns 143, and one that had already exited returns its own code.
int ChildProcess::stop(int signal, std::chrono::milliseconds grace) {
    if (pid_ <= 0)
        return -1;
    if (running())
        ::kill(pid_, signal);
    int code = wait(grace);
    if (code == -1 && running()) {
        ::kill(pid_, SIGKILL);
        wait(5s);
        return -1;
    }
    return code;
}

// The child writes both output streams into a pipe. The parent closes its write end, so read
// reports end of file once every writer has closed its copy.
CommandResult runCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const std::map<std::string, std::string>& extraEnv) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        execChild(argv, pipeFds[1], extraEnv, {});
    }
    ::close(pipeFds[1]);
    CommandResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[65536];
    bool killed = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Once the deadline passes, the child is killed, the exit code is reported as -1, and any
        // output gathered so far is kept.
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        // Each poll waits at most 1 s, so the deadline is checked regularly; an EINTR just loops
        // again.
        int ready = poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            // A return of 0 means end of output; a read error also ends the loop.
            ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            result.output.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    // This blocking reap leaves no zombie behind; after SIGKILL it returns promptly.
    waitpid(pid, &status, 0);
    result.exitCode = killed ? -1 : exitCodeOf(status);
    return result;
}

HttpResponse httpRequest(int port, const std::string& method, const std::string& path,
                         const std::string& body, const std::string& contentType) {
    // A failed connect returns status 0, which means no answer.
    Fd sock{::socket(AF_INET, SOCK_STREAM, 0)};
    sockaddr_in address = loopback(port);
    if (::connect(sock.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return {};
    // The 60 s receive timeout limits each recv, so a silent server cannot block the test forever.
    timeval timeout{60, 0};
    setsockopt(sock.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::ostringstream request;
    // With HTTP/1.0 and Connection: close, the server ends its reply by closing the socket, and
    // that is how the recv loop below knows the reply is complete.
    request << method << " " << path << " HTTP/1.0\r\nHost: 127.0.0.1\r\n"
            << "Content-Type: " << contentType << "\r\nContent-Length: " << body.size()
            << "\r\nConnection: close\r\n\r\n"
            << body;
    const std::string text = request.str();
    // send may write only part of the text, so it loops until all is sent. MSG_NOSIGNAL turns a
    // closed peer into an error return instead of SIGPIPE.
    for (size_t sent = 0; sent < text.size();) {
        ssize_t n = ::send(sock.fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return {};
        sent += static_cast<size_t>(n);
    }
    std::string reply;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(sock.fd, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, static_cast<size_t>(n));
    HttpResponse response;
    if (reply.compare(0, 5, "HTTP/") != 0)
        return response;
    // The status is the number after the first space of the status line: "HTTP/1.1 200 OK" gives
    // 200.
    response.status = std::atoi(reply.c_str() + reply.find(' ') + 1);
    // The body is everything after the blank line that ends the headers; it stays empty if there
    // is no such line.
    auto headerEnd = reply.find("\r\n\r\n");
    if (headerEnd != std::string::npos)
        response.body = reply.substr(headerEnd + 4);
    return response;
}

// Both ports are picked before Orthanc starts, so they could be taken in between. ready_ tells the
// caller whether both came up.
OrthancServer::OrthancServer(const std::string& aeTitle,
                             const std::vector<KnownModality>& modalities)
    : aeTitle_(aeTitle), dicomPort_(freeLoopbackPort()), httpPort_(freeLoopbackPort()) {
    std::ostringstream known;
    for (size_t i = 0; i < modalities.size(); ++i)
        known << (i ? ",\n" : "") << "    \"" << modalities[i].name << "\" : [ \""
              << modalities[i].aeTitle << "\", \"127.0.0.1\", " << modalities[i].port << " ]";
    const fs::path config = dir_.path() / "orthanc.json";
    // Index and storage both go into the temporary directory. Remote access and authentication are
    // off, and echo, store, find and move are allowed from any caller.
    std::ofstream(config) << "{\n"
                          << "  \"Name\" : \"KORVA-TEST\",\n"
                          << "  \"StorageDirectory\" : \"" << (dir_.path() / "db").string()
                          << "\",\n"
                          << "  \"IndexDirectory\" : \"" << (dir_.path() / "db").string() << "\",\n"
                          << "  \"DicomAet\" : \"" << aeTitle << "\",\n"
                          << "  \"DicomPort\" : " << dicomPort_ << ",\n"
                          << "  \"HttpPort\" : " << httpPort_ << ",\n"
                          << "  \"RemoteAccessAllowed\" : false,\n"
                          << "  \"AuthenticationEnabled\" : false,\n"
                          << "  \"DicomCheckCalledAet\" : false,\n"
                          << "  \"DicomAlwaysAllowEcho\" : true,\n"
                          << "  \"DicomAlwaysAllowStore\" : true,\n"
                          << "  \"DicomAlwaysAllowFind\" : true,\n"
                          << "  \"DicomAlwaysAllowMove\" : true,\n"
                          << "  \"DicomScuTimeout\" : 30,\n"
                          << "  \"DicomScpTimeout\" : 30,\n"
                          << "  \"Plugins\" : [ ],\n"
                          << "  \"DicomModalities\" : {\n"
                          << known.str() << "\n  }\n}\n";
    // Move assignment into a default-constructed process_, which holds no pid, so nothing is
    // stopped.
    process_ = ChildProcess({"Orthanc", config.string()}, logFile().string());
    // Short-circuits: the HTTP port is probed only once the DICOM port answers, and each wait has
    // its own 30 s.
    ready_ = waitForPort(dicomPort_, 30s) && waitForPort(httpPort_, 30s);
}

// Reads the whole file into memory; only an HTTP 200 from the REST call counts as stored.
bool OrthancServer::upload(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return httpRequest(httpPort_, "POST", "/instances", content).status == 200;
}

fs::path sampleStudyDir() {
    // The environment wins so that a study written elsewhere can be tested.
    const char* dir = std::getenv("KORVA_SAMPLE_DIR");
    // An empty variable counts as unset.
    return fs::path(dir && *dir ? dir : KORVA_BUILT_SAMPLE_DIR);
}

// Recognizes Part 10 files by "DICM" after the 128-byte preamble and skips DICOMDIR by name. A
// directory that cannot be opened gives an empty list. Sorting keeps the order stable between
// runs.
std::vector<fs::path> dicomFilesBelow(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(dir, error)) {
        if (!entry.is_regular_file() || entry.path().filename() == "DICOMDIR")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        char magic[4] = {};
        if (in.seekg(128) && in.read(magic, 4) && std::memcmp(magic, "DICM", 4) == 0)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace korva::test
