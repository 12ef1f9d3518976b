// The TIFF reader on arbitrary files: tags that lie about sizes, depths, sample counts, strips
// and colour maps must give null or a bitmap whose every row lies inside its block, and never
// an allocation beyond the readers' ceiling.
#include "fuzzinputfile.h"
#include "imagelib/files/tifffile.h"
#include "platform/diblayout.h"
#include "platform/globalmem.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static korvafuzz::InputFile input(".tif");
    void* dib = kvReadTiff(nullptr, input.write(data, size));
    if (!dib)
        return 0;
    {
        platform::LockedBlock block(dib);
        if (!platform::describeDib(block))
            std::abort();
    }
    platform::globalFree(dib);
    return 0;
}
