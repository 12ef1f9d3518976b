/*
 * Opens an append-only, unbuffered log file and either places it under descriptors 1 and 2 with
 * dup2 or keeps it as a separate stream handed out by out() and err(). The original descriptors
 * are saved on open and put back by close, which the destructor also calls. Header text comes from
 * sessionHeader, built on the inline date stamp.
 */
#include "sessionlog.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace platform {
namespace {

void flushStdout() {
    std::cout.flush();
    // Both the C++ stream and the C stdio buffer are flushed, so text queued in either before a
    // descriptor swap still reaches the old target.
    std::fflush(stdout);
}

void flushStderr() {
    std::cerr.flush();
    std::fflush(stderr);
}

} // namespace

std::string sessionHeader(int asterisks, std::string_view title, std::time_t when) {
    // A zero or negative count gives an empty line of asterisks.
    std::string stars(std::size_t(asterisks > 0 ? asterisks : 0), '*');
    return "\n" + stars + "\n" + std::string(title) + sessionDateStamp(when) + "\n" + stars + "\n";
}

SessionLog::~SessionLog() {
    close();
}

bool SessionLog::open(const std::string& path, Mode mode, bool createParentDirectory) {
    // Closing first restores any earlier redirection before new descriptors are saved.
    close();
    if (path.empty())
        return false;
    if (createParentDirectory) {
        std::error_code ignored; // a failure shows when the file is opened
        std::filesystem::path parent = std::filesystem::path(path).parent_path();
        if (!parent.empty())
            std::filesystem::create_directory(parent, ignored);
    }
    std::FILE* log = std::fopen(path.c_str(), "a");
    if (!log)
        return false;
    // Unbuffered, so each write reaches the file at once and stays in order with writes made
    // through the redirected descriptors.
    std::setvbuf(log, nullptr, _IONBF, 0);
    if (mode == Mode::Redirect) {
        flushStdout();
        flushStderr();
        // These copies are what close later uses to put the original outputs back.
        int savedOut = dup(STDOUT_FILENO);
        int savedErr = dup(STDERR_FILENO);
        if (savedOut < 0 || savedErr < 0 || dup2(fileno(log), STDOUT_FILENO) < 0 ||
            dup2(fileno(log), STDERR_FILENO) < 0) {
            // Undo whatever part succeeded: the program keeps its original outputs.
            if (savedOut >= 0) {
                dup2(savedOut, STDOUT_FILENO);
                ::close(savedOut);
            }
            if (savedErr >= 0) {
                dup2(savedErr, STDERR_FILENO);
                ::close(savedErr);
            }
            std::fclose(log);
            return false;
        }
        // Once the descriptors point at the log, the stdio streams are made unbuffered as well, as
        // Redirect mode promises.
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        std::setvbuf(stderr, nullptr, _IONBF, 0);
        savedStdout_ = savedOut;
        savedStderr_ = savedErr;
    }
    log_ = log;
    mode_ = mode;
    path_ = path;
    return true;
}

void SessionLog::close(FlushOrder order) {
    if (!log_)
        return;
    if (mode_ == Mode::Redirect) {
        if (order == FlushOrder::StderrFirst) {
            flushStderr();
            flushStdout();
        } else {
            flushStdout();
            flushStderr();
        }
    }
    std::fflush(log_);
    std::fclose(log_);
    log_ = nullptr;
    path_.clear();
    if (savedStdout_ >= 0) {
        dup2(savedStdout_, STDOUT_FILENO);
        ::close(savedStdout_);
        savedStdout_ = -1;
    }
    if (savedStderr_ >= 0) {
        dup2(savedStderr_, STDERR_FILENO);
        ::close(savedStderr_);
        savedStderr_ = -1;
    }
}

std::FILE* SessionLog::out() const {
    // When the log is closed, out() answers stdout whatever the mode.
    return log_ && mode_ == Mode::OwnStream ? log_ : stdout;
}

std::FILE* SessionLog::err() const {
    return log_ && mode_ == Mode::OwnStream ? log_ : stderr;
}

void SessionLog::writeHeader(int asterisks, std::string_view title) {
    if (!log_)
        return;
    std::string header = sessionHeader(asterisks, title, std::time(nullptr));
    std::fwrite(header.data(), 1, header.size(), log_);
    std::fflush(log_);
}

} // namespace platform
