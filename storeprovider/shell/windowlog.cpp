/*
 * Writes each message to standard output under a lock, then emits it, cut for the window, outside
 * the lock.
 */
#include "windowlog.h"

#include <cstdio>

namespace nimbre {
namespace {

constexpr size_t kWindowMessageLimit = 1020;

} // namespace

void WindowLog::write(const std::string& message) {
    {
        std::lock_guard lock(mutex_);
        std::fwrite(message.data(), 1, message.size(), stdout);
        std::fflush(stdout);
    }
    emit appended(windowText(message));
}

QString WindowLog::windowText(const std::string& message) {
    if (message.empty() || message.back() != '\n')
        return QString::fromLocal8Bit(message.substr(0, kWindowMessageLimit));
    // A 2000-byte message ending in a newline keeps its first 1020 bytes, and the newline is then
    // added back.
    std::string line = message.substr(0, std::min(message.size() - 1, kWindowMessageLimit));
    return QString::fromLocal8Bit(line) + '\n';
}

} // namespace nimbre
