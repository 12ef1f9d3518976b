// gravon32-convert: DICOM frames to BMP, GIF, JPEG, PICT or TIFF pictures, and image reports,
// through the image library's own code paths.
#include "consoleui.h"
#include "conversion.h"
#include "convertoptions.h"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    const gravonconvert::ParsedCommandLine parsed =
        gravonconvert::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fprintf(stderr, "gravon32-convert: %s\n", parsed.error.c_str());
        return 1;
    }
    const gravonconvert::ConvertOptions& options = *parsed.options;
    if (options.help) {
        std::cout << gravonconvert::usageText();
        return 0;
    }
    gravonconvert::ConsoleUi console;
    platform::setUi(&console);
    std::string error;
    const bool done = options.info ? gravonconvert::printImageInfo(options, std::cout, error)
                                   : gravonconvert::convertImage(options, error);
    platform::setUi(nullptr);
    if (!done) {
        std::fprintf(stderr, "gravon32-convert: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
