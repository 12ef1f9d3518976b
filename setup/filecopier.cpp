/*
 * Copies the distribution files by expanding each compressed source through the LZ reader into a
 * partial target, then setting its mode and times and renaming it. run sums the expanded sizes,
 * then calls copyFile from currentIndex_ onwards. copyFile keeps copiedBytes_ in step and calls
 * onProgress, through which the caller can set abortRequested_. currentIndex_ advances only past
 * completed files, so a later run resumes at the file that was interrupted or failed.
 */
#include "setup/filecopier.h"

#include "platform/lzexpand.h"
#include "setup/distributiontable.h"
#include "setup/setuptexts.h"

#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace setup {
namespace {

// The target is written under this suffix and renamed when complete, so that an interrupted
// copy never leaves a file that looks installed.
constexpr const char* kPartialSuffix = ".partial";

// A source that cannot be opened adds 0 to the total; copyFile reports it when it reaches that
// file.
std::uint64_t expandedSize(const std::string& path) {
    platform::LzFile file;
    return file.open(path) ? file.expandedSize() : 0;
}

// The compressed source's access and modification times onto the target.
void copyTimes(const std::string& source, const std::string& target) {
    // No times are copied when the source cannot be examined.
    struct stat status {};
    if (::stat(source.c_str(), &status) != 0)
        return;
    struct timespec times[2] = {status.st_atim, status.st_mtim};
    ::utimensat(AT_FDCWD, target.c_str(), times, 0);
}

} // namespace

FileCopier::FileCopier(std::string setupDirectory, std::string destination)
    : setupDirectory_(std::move(setupDirectory)), destination_(std::move(destination)) {}

std::string FileCopier::sourcePath(std::size_t index) const {
    return setupDirectory_ + "/" + sourceName(kDistributionFiles[index].installedName);
}

std::string FileCopier::targetPath(std::size_t index) const {
    // A root destination gives "/name" rather than "//name".
    std::string directory = destination_ == "/" ? "" : destination_;
    return directory + "/" + std::string(kDistributionFiles[index].installedName);
}

int FileCopier::percent() const {
    // Example: 512 of 2048 bytes gives 25; integer division rounds down.
    return totalBytes_ ? int(copiedBytes_ * 100 / totalBytes_) : 0;
}

FileCopier::Outcome FileCopier::run() {
    abortRequested_ = false;
    errorMessage_.clear();
    totalBytes_ = copiedBytes_ = 0;
    for (std::size_t index = 0; index < kDistributionFiles.size(); ++index) {
        std::uint64_t size = expandedSize(sourcePath(index));
        totalBytes_ += size;
        // Files before currentIndex_ were copied by an earlier run; counting them keeps the bar
        // from starting again at 0 on resume.
        if (index < currentIndex_)
            copiedBytes_ += size;
    }
    for (; currentIndex_ < kDistributionFiles.size(); ++currentIndex_) {
        switch (copyFile(currentIndex_)) {
        case FileResult::Done:
            break;
        case FileResult::Aborted:
            return Outcome::Aborted;
        case FileResult::Failed:
            return Outcome::Failed;
        }
    }
    return Outcome::Copied;
}

FileCopier::FileResult FileCopier::fail(const char* format, const std::string& path) {
    errorMessage_ = QString(format).arg(QString::fromStdString(path)).toStdString();
    return FileResult::Failed;
}

FileCopier::FileResult FileCopier::copyFile(std::size_t index) {
    fromPath_ = sourcePath(index);
    toPath_ = targetPath(index);
    // Called before opening, so the dialog shows the new paths even when the open fails.
    if (onProgress)
        onProgress();
    platform::LzFile source;
    if (!source.open(fromPath_))
        return fail(text::kCantRead, fromPath_);
    std::string partial = toPath_ + kPartialSuffix;
    std::FILE* target = std::fopen(partial.c_str(), "wb");
    if (!target)
        return fail(text::kCantWrite, toPath_);

    std::uint64_t copiedBefore = copiedBytes_;
    // Rolls copiedBytes_ back to its value before this file, so a restart of the file counts its
    // bytes only once.
    auto discard = [&] {
        std::fclose(target);
        std::remove(partial.c_str());
        copiedBytes_ = copiedBefore;
    };
    std::vector<char> block(4096);
    long got;
    while ((got = source.read(block.data(), block.size())) > 0) {
        if (std::fwrite(block.data(), 1, std::size_t(got), target) != std::size_t(got)) {
            discard();
            errorMessage_ = text::kDriveFull;
            return FileResult::Failed;
        }
        copiedBytes_ += std::uint64_t(got);
        if (onProgress)
            onProgress();
        if (abortRequested_) {
            discard();
            return FileResult::Aborted;
        }
    }
    if (got < 0) {
        discard();
        return fail(text::kCantRead, fromPath_);
    }
    // Buffered bytes reach the disk only at close: a full disk shows here.
    bool flushed = std::fflush(target) == 0;
    if (std::fclose(target) != 0 || !flushed) {
        std::remove(partial.c_str());
        copiedBytes_ = copiedBefore;
        errorMessage_ = text::kDriveFull;
        return FileResult::Failed;
    }
    ::chmod(partial.c_str(), kDistributionFiles[index].program ? 0755 : 0644);
    copyTimes(fromPath_, partial);
    // The rename comes last, so the installed name appears only for a complete file; an existing
    // file of that name is replaced.
    if (std::rename(partial.c_str(), toPath_.c_str()) != 0) {
        std::remove(partial.c_str());
        copiedBytes_ = copiedBefore;
        return fail(text::kCantWrite, toPath_);
    }
    return FileResult::Done;
}

} // namespace setup
