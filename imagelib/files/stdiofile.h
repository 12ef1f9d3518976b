// Scoped C stream: the picture file functions read and write through stdio and must close the
// file on every path, also on the early returns of a damaged file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace gravon {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using StdioFile = std::unique_ptr<std::FILE, FileCloser>;

inline StdioFile openStdio(const char* path, const char* mode) {
    return StdioFile(path ? std::fopen(path, mode) : nullptr);
}

// Bytes from the current position to the end of the file; the position is kept. 0 when the
// stream cannot seek.
std::size_t bytesLeft(std::FILE* file);

// Exactly `size` bytes, moved in pieces of at most `piece` bytes; false on a short transfer.
bool readFully(std::FILE* file, void* data, std::size_t size, std::size_t piece = 32768);
bool writeFully(std::FILE* file, const void* data, std::size_t size, std::size_t piece = 32768);

} // namespace gravon
