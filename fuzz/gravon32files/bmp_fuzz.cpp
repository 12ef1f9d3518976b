// The BMP reader on arbitrary files: headers that lie about sizes, offsets and colour counts,
// and run-length codes that run off the picture, must give null or a bitmap whose every byte
// lies inside its block; what it reads is written back and read again unchanged.
#include "fuzzinputfile.h"
#include "imagelib/files/dibfile.h"
#include "imagelib/files/dibreader.h"
#include "platform/diblayout.h"
#include "platform/globalmem.h"

#include <cstring>
#include <vector>

namespace {

// Coded files may announce large pictures in a few bytes; larger ones are refused unallocated.
constexpr std::size_t kMaxFuzzRowsBytes = std::size_t{1} << 24;

std::vector<std::uint8_t> bytesOf(void* block) {
    platform::LockedBlock locked(block);
    return {locked.bytes(), locked.bytes() + locked.size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static korvafuzz::InputFile output(".bmp");
    // Every input is a file after its "BM", so that the fuzzer spends its time on the headers.
    std::vector<std::uint8_t> file{'B', 'M'};
    file.insert(file.end(), data, data + size);
    std::FILE* input = fmemopen(file.data(), file.size(), "rb");
    void* dib = gravon::readDibStream(input, kMaxFuzzRowsBytes);
    std::fclose(input);
    if (!dib)
        return 0;
    {
        platform::LockedBlock block(dib);
        if (!platform::describeDib(block)) {
            // Bitmaps of other compressions are kept as read; nothing more to check of them.
            platform::globalFree(dib);
            return 0;
        }
    }
    if (kvWriteDib(nullptr, dib, output.path()) != 1)
        std::abort();
    void* again = kvReadDib(nullptr, output.path());
    if (!again || bytesOf(again) != bytesOf(dib))
        std::abort();
    platform::globalFree(again);
    platform::globalFree(dib);
    return 0;
}
