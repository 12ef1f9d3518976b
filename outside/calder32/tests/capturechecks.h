// Outside readers of the secondary-capture files we write: dciodvfy for conformance and pydicom
// for attributes and pixels. Shared by the library's tests and the viewer's import tests.
#pragma once

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace calder::test {

// The lines of dciodvfy's report that are errors; a tool that did not run is one error too.
inline std::vector<std::string> dciodvfyErrors(const std::filesystem::path& file) {
    const korva::test::CommandResult result = korva::test::runCommand({"dciodvfy", file.string()});
    std::vector<std::string> errors;
    if (result.exitCode != 0)
        errors.push_back("dciodvfy exit " + std::to_string(result.exitCode) + ": " + result.output);
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Error", 0) == 0)
            errors.push_back(line);
    return errors;
}

struct PydicomReading {
    std::map<std::string, std::string> attributes;
    std::vector<std::uint8_t> pixels; // every frame, rows top first, samples interleaved
};

// pydicom's reading of `file`; pixels only when `withPixels` (uncompressed files).
inline PydicomReading readWithPydicom(const std::filesystem::path& file, bool withPixels = true) {
    const std::filesystem::path pixels = file.string() + ".pixels";
    std::vector<std::string> argv{"/usr/bin/python3",
                                  KORVA_SOURCE_DIR "/outside/calder32/tests/dicompixels.py",
                                  file.string()};
    if (withPixels)
        argv.push_back(pixels.string());
    const korva::test::CommandResult result = korva::test::runCommand(argv);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    PydicomReading reading;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        if (const auto equals = line.find('='); equals != std::string::npos)
            reading.attributes[line.substr(0, equals)] = line.substr(equals + 1);
    if (withPixels) {
        std::ifstream in(pixels, std::ios::binary);
        reading.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::filesystem::remove(pixels);
    }
    return reading;
}

inline constexpr const char* kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
inline constexpr const char* kMultiFrameGreyByte = "1.2.840.10008.5.1.4.1.1.7.2";
inline constexpr const char* kMultiFrameTrueColour = "1.2.840.10008.5.1.4.1.1.7.4";
inline constexpr const char* kJpegBaseline = "1.2.840.10008.1.2.4.50";

} // namespace calder::test
