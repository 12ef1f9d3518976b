// The converter's command line: what to read, what to write and how the frame is displayed.
#pragma once

#include "pictureformat.h"

#include <optional>
#include <string>
#include <vector>

namespace gravonconvert {

struct DisplayWindow {
    long width;
    long center;
};

struct ConvertOptions {
    bool help = false;
    bool info = false;
    std::string input;
    std::string output;
    PictureFormat format = PictureFormat::Bmp;
    int frame = 1; // counted from 1
    std::optional<DisplayWindow> window;
    double zoom = 1.0;
    bool interpolate = false;
    std::optional<int> quality;
};

struct ParsedCommandLine {
    std::optional<ConvertOptions> options;
    std::string error; // one line, when options is empty
};

// The arguments after the program name.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

// What --help prints.
std::string usageText();

} // namespace gravonconvert
