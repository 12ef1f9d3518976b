// The PMI reader on arbitrary files: a picture larger than its file must give null, never a
// read past the end of the file data or the bitmap.
#include "fuzzinputfile.h"
#include "imagelib/files/pmifile.h"
#include "platform/diblayout.h"
#include "platform/globalmem.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static korvafuzz::InputFile input(".pmi");
    void* dib = kvReadPmi(nullptr, input.write(data, size));
    if (!dib)
        return 0;
    {
        platform::LockedBlock block(dib);
        const std::optional<platform::DibLayout> layout = platform::describeDib(block);
        // The top picture row is the first file row after the 1024-byte header.
        if (!layout || size < 1024 + static_cast<std::size_t>(layout->width) * layout->height ||
            layout->bits[static_cast<std::size_t>(layout->height - 1) * layout->stride] !=
                data[1024])
            std::abort();
    }
    platform::globalFree(dib);
    return 0;
}
