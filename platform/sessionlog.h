// A program's plain-text session log, opened for appending at start with a dated header.
// Either descriptors 1 and 2 are redirected into it, or it is a stream of its own.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace platform {

// Which standard stream is flushed first when a redirected log is closed.
enum class FlushOrder { StderrFirst, StdoutFirst };

class SessionLog {
public:
    enum class Mode {
        Redirect,  // stdout and stderr go into the log (unbuffered) until it is closed
        OwnStream, // only what is written to out()/err() goes into the log
    };

    SessionLog() = default;
    ~SessionLog();
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // Opens `path` for appending; with `createParentDirectory` the directory holding it is
    // made first (one level, as "logfiles"). False, with nothing redirected, when it fails.
    // Opening an open log closes it first; no header is written (see writeHeader).
    bool open(const std::string& path, Mode mode, bool createParentDirectory = false);
    // Flushes, closes and, for a redirected log, gives descriptors 1 and 2 back.
    void close(FlushOrder order = FlushOrder::StderrFirst);
    bool isOpen() const { return log_ != nullptr; }
    Mode mode() const { return mode_; }
    const std::string& path() const { return path_; }

    // Where diagnostic and error lines go: the log in OwnStream mode, else stdout and stderr
    // (which are the log while a redirected log is open).
    std::FILE* out() const;
    std::FILE* err() const;

    // Writes the session header (see sessionHeader) for now, flushed. Nothing when closed.
    void writeHeader(int asterisks, std::string_view title);

private:
    std::FILE* log_ = nullptr;
    Mode mode_ = Mode::Redirect;
    std::string path_;
    int savedStdout_ = -1;
    int savedStderr_ = -1;
};

// "%A, %B %d, %Y  at %Hh%Mmn" in local time with English day and month names whatever the
// locale, e.g. "Tuesday, February 09, 1999  at 14h05mn". Defined here, so that components
// without the platform library (the store provider's service) stamp their lines the same way.
inline std::string sessionDateStamp(std::time_t when) {
    static constexpr const char* weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
    static constexpr const char* months[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
    std::tm local{};
    if (!localtime_r(&when, &local) || local.tm_wday < 0 || local.tm_wday > 6 ||
        local.tm_mon < 0 || local.tm_mon > 11)
        return {};
    char text[80];
    std::snprintf(text, sizeof text, "%s, %s %02d, %04d  at %02dh%02dmn", weekdays[local.tm_wday],
                  months[local.tm_mon], local.tm_mday, local.tm_year + 1900, local.tm_hour,
                  local.tm_min);
    return text;
}
// A line feed, `asterisks` "*", a line feed, `title` and the date stamp, a line feed, and the
// line of asterisks again with its line feed.
std::string sessionHeader(int asterisks, std::string_view title, std::time_t when);

} // namespace platform
