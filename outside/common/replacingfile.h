// A file written under a unique temporary name beside its destination and renamed over it
// when complete: readers see the old file or the new one whole, never a mixture, and a
// symbolic link at the destination is replaced rather than followed. A new file gets the mode
// the umask gives; a replaced one keeps its mode.
#pragma once

#include <cstdio>
#include <string>

namespace korva {

class ReplacingFile {
public:
    explicit ReplacingFile(std::string destination);
    // Removes the temporary file unless it was committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // False when no temporary file could be created beside the destination.
    bool isOpen() const { return fd_ >= 0; }
    // A stream on the temporary file for a writer that closes it itself (as DCMTK's file
    // streams do); null when there is no file.
    std::FILE* openStream() const;
    // Renames the written temporary file over the destination; false on any failure, the
    // destination then unchanged.
    bool commit();

private:
    std::string destination_;
    std::string temporary_;
    int fd_ = -1;
};

} // namespace korva
