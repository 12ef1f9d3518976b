// The copy step of the installer: expands the distribution files one after the other into the
// destination in blocks of 4096 bytes, reporting progress after each block, and can be aborted
// and resumed with the interrupted file started again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace setup {

class FileCopier {
public:
    enum class Outcome { Copied, Aborted, Failed };

    FileCopier(std::string setupDirectory, std::string destination);

    // Called after each block and before each file; the place to show progress, let the user
    // press Abort (requestAbort) and to paint.
    std::function<void()> onProgress;

    // Copies from the current file to the last. After Aborted the next run restarts the
    // interrupted file; after Failed, errorMessage() holds the message for the user.
    Outcome run();
    void requestAbort() { abortRequested_ = true; }

    std::size_t currentIndex() const { return currentIndex_; }
    std::uint64_t totalBytes() const { return totalBytes_; }
    std::uint64_t copiedBytes() const { return copiedBytes_; }
    // Whole per cent done, 0 while the total is unknown or nothing.
    int percent() const;
    const std::string& fromPath() const { return fromPath_; }
    const std::string& toPath() const { return toPath_; }
    const std::string& errorMessage() const { return errorMessage_; }

    std::string sourcePath(std::size_t index) const;
    std::string targetPath(std::size_t index) const;

private:
    enum class FileResult { Done, Aborted, Failed };
    FileResult copyFile(std::size_t index);
    FileResult fail(const char* format, const std::string& path);

    std::string setupDirectory_;
    std::string destination_;
    std::size_t currentIndex_ = 0;
    std::uint64_t totalBytes_ = 0;
    std::uint64_t copiedBytes_ = 0;
    bool abortRequested_ = false;
    std::string fromPath_;
    std::string toPath_;
    std::string errorMessage_;
};

} // namespace setup
