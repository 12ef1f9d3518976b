// The JPEG file reader on arbitrary files: libjpeg's fatal errors must come back as a null
// bitmap and one message box, and a header claiming a huge picture must be refused before
// libjpeg allocates for it.
#include "fuzzinputfile.h"
#include "imagelib/files/jpegfile.h"
#include "platform/diblayout.h"
#include "platform/globalmem.h"
#include "platform/scriptedui.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static korvafuzz::InputFile input(".jpg");
    platform::ScriptedUi ui;
    void* dib = kvReadJpeg(nullptr, input.write(data, size));
    if (!dib)
        return ui.messages.size() <= 1 ? 0 : (std::abort(), 0);
    {
        platform::LockedBlock block(dib);
        const std::optional<platform::DibLayout> layout = platform::describeDib(block);
        if (!layout || (layout->bitCount != 8 && layout->bitCount != 24) || !ui.messages.empty())
            std::abort();
    }
    platform::globalFree(dib);
    return 0;
}
