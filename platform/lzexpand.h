// Reading of files compressed in the SZDD format (the distribution files of the installer, also
// written by Debian's mscompress): the expanded size from the header and the expanded bytes in
// blocks, with damaged and truncated files refused instead of expanded into garbage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

class LzFile {
public:
    enum class Status { Ok, CannotOpen, BadHeader, Truncated, ReadError };

    LzFile() = default;
    ~LzFile();
    LzFile(const LzFile&) = delete;
    LzFile& operator=(const LzFile&) = delete;

    // Opens a compressed file and reads its header; false (see status()) when the file cannot
    // be read or is not an SZDD file.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    Status status() const { return status_; }

    // The size of the expanded content, as the header gives it.
    std::uint32_t expandedSize() const { return expandedSize_; }
    // Expands up to `size` bytes into `buffer`: the number of bytes stored, 0 at the end, -1 when
    // the compressed stream ends early or cannot be read (status() says which).
    long read(char* buffer, std::size_t size);

private:
    // The next compressed byte, or a negative reason for having none.
    int nextByte();
    long endOfStream(int reason);
    bool fail(Status status);

    std::FILE* file_ = nullptr;
    Status status_ = Status::Ok;
    std::uint32_t expandedSize_ = 0;
    std::uint32_t produced_ = 0;

    unsigned char window_[4096];
    unsigned windowPos_ = 0;
    unsigned control_ = 0;   // flag bits of the current group, one bit used per item
    unsigned controlBits_ = 0;
    unsigned pendingPos_ = 0; // a back reference not yet fully copied out
    unsigned pendingLength_ = 0;

    unsigned char input_[4096];
    std::size_t inputPos_ = 0;
    std::size_t inputSize_ = 0;
};

} // namespace platform
