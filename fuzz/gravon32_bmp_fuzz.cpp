// The BMP reader on arbitrary files: headers that lie about sizes, offsets and colour counts
// must give null or a bitmap whose every byte lies inside its block; what it reads is written
// back and read again unchanged.
#include "fuzzinputfile.h"
#include "imagelib/bitmap/dibaccess.h"
#include "imagelib/files/dibfile.h"
#include "platform/globalmem.h"

#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(void* block) {
    gravon::LockedBlock locked(block);
    return {locked.bytes(), locked.bytes() + locked.size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static korvafuzz::InputFile input(".bmp");
    static korvafuzz::InputFile output(".bmp");
    void* dib = kvReadDib(nullptr, input.write(data, size));
    if (!dib)
        return 0;
    {
        gravon::LockedBlock block(dib);
        if (!gravon::describeDib(block)) {
            // Compressed bitmaps are kept as read; nothing more to check of them.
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
