/*
 * Expands SZDD-compressed files through LzFile. open checks the 14-byte header (an 8-byte
 * signature, an 'A' method byte at offset 8 and the expanded size at offsets 10 to 13) and resets
 * a 4096-byte window filled with spaces. read decodes groups of items: a control byte whose bits,
 * lowest first, mark each following item as one literal byte or a two-byte back reference into the
 * window. A reference cut short by a full output buffer is resumed by the next read through
 * pendingPos_ and pendingLength_, and nextByte buffers the file input. Every error records a
 * status and closes the file, after which read returns -1.
 */
#include "platform/lzexpand.h"

#include <cstring>

namespace platform {
namespace {

constexpr unsigned char kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr std::size_t kHeaderSize = 14;
// Window positions wrap through this mask, so a reference near the end of the window continues at
// position 0.
constexpr unsigned kWindowMask = 4095;
// The compressor starts writing 16 bytes before the end of a window filled with spaces.
constexpr unsigned kWindowStart = 4096 - 16;
constexpr int kEndOfFile = -1;
constexpr int kReadError = -2;

} // namespace

LzFile::~LzFile() { close(); }

void LzFile::close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

// Closing here makes every later read return -1 until the next successful open.
bool LzFile::fail(Status status) {
    status_ = status;
    close();
    return false;
}

// All decoding state is reset first, so one LzFile can be opened again for another file.
bool LzFile::open(const std::string& path) {
    close();
    status_ = Status::Ok;
    expandedSize_ = produced_ = 0;
    std::memset(window_, ' ', sizeof window_);
    windowPos_ = kWindowStart;
    control_ = controlBits_ = pendingPos_ = pendingLength_ = 0;
    inputPos_ = inputSize_ = 0;

    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return fail(Status::CannotOpen);
    unsigned char header[kHeaderSize];
    if (std::fread(header, 1, kHeaderSize, file_) != kHeaderSize ||
        std::memcmp(header, kMagic, sizeof kMagic) != 0 || header[8] != 'A')
        return fail(Status::BadHeader);
    // The size is stored little-endian: bytes 10, 11, 12, 13 hold bits 0-7, 8-15, 16-23 and 24-31.
    expandedSize_ = std::uint32_t(header[10]) | std::uint32_t(header[11]) << 8 |
                    std::uint32_t(header[12]) << 16 | std::uint32_t(header[13]) << 24;
    return true;
}

long LzFile::endOfStream(int reason) {
    fail(reason == kReadError ? Status::ReadError : Status::Truncated);
    return -1;
}

int LzFile::nextByte() {
    if (inputPos_ == inputSize_) {
        inputSize_ = std::fread(input_, 1, sizeof input_, file_);
        inputPos_ = 0;
        // ferror tells a read error from a plain end of file, which read then reports as
        // Truncated.
        if (inputSize_ == 0)
            return std::ferror(file_) ? kReadError : kEndOfFile;
    }
    return input_[inputPos_++];
}

long LzFile::read(char* buffer, std::size_t size) {
    if (!file_)
        return -1;
    std::size_t stored = 0;
    // Output stops at the header's expanded size even if compressed bytes remain; once produced_
    // reaches that size, read returns 0.
    while (stored < size && produced_ < expandedSize_) {
        if (pendingLength_ == 0) {
            if (controlBits_ == 0) {
                int control = nextByte();
                if (control < 0)
                    return endOfStream(control);
                control_ = unsigned(control);
                controlBits_ = 8;
            }
            bool literal = control_ & 1;
            control_ >>= 1;
            --controlBits_;
            int first = nextByte();
            // A literal item is one byte and a reference is two; the second byte is not read after
            // the first has failed.
            int second = literal || first < 0 ? 0 : nextByte();
            if (first < 0 || second < 0)
                return endOfStream(first < 0 ? first : second);
            if (literal) {
                // The literal is stored at the current window position and pendingPos_ points to
                // it, so the shared copy step below emits it and writes the same byte back into
                // the same slot.
                pendingPos_ = windowPos_;
                window_[windowPos_] = static_cast<unsigned char>(first);
                pendingLength_ = 1;
            } else {
                // The 12-bit position is absolute in the window: first byte 0x34 with second byte
                // 0x5A gives position 0x534 and length 0xA + 3 = 13, so lengths run from 3 to 18.
                pendingPos_ = unsigned(first) | (unsigned(second) & 0xF0) << 4;
                pendingLength_ = (unsigned(second) & 0x0F) + 3;
            }
        }
        // Byte by byte, so that a reference overlapping the bytes it produces repeats them.
        unsigned char byte = window_[pendingPos_];
        pendingPos_ = (pendingPos_ + 1) & kWindowMask;
        --pendingLength_;
        window_[windowPos_] = byte;
        windowPos_ = (windowPos_ + 1) & kWindowMask;
        buffer[stored++] = static_cast<char>(byte);
        ++produced_;
    }
    // Fewer bytes than asked for are returned only when the expanded size has been reached.
    return long(stored);
}

} // namespace platform
