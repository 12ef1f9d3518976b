/*
 * Turns the converter's arguments into ConvertOptions in a single pass. Flags set fields, value
 * options take the following argument and check it straight away, and anything that does not start
 * with '-' (including a lone "-") is collected as a file name. The first error ends parsing with
 * empty options and a one-line message, while --help ends it at once with success. After the pass,
 * the file count must suit the mode: one file for --info, two otherwise. The output format comes
 * from --format, or else from the output's extension.
 */
#include "convertoptions.h"

#include <charconv>
#include <cmath>

namespace gravonconvert {
namespace {

// Parses the whole text with std::from_chars. Empty text, trailing characters, a leading '+' or
// space, and an out-of-range value all give nothing; for example "12" gives 12, while "12a" and "
// 12" give nothing. For double, "inf" and "nan" do parse, which is why --zoom also checks
// isfinite.
template <typename Number> std::optional<Number> numberOf(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value);
    if (text.empty() || problem != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Splits at the first comma. "400,40" gives width 400 and center 40, and "400,-40" keeps the
// negative center. A second comma leaves the center text unparsable, and a width of 0 or below is
// refused.
std::optional<DisplayWindow> windowOf(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    const std::optional<long> width = numberOf<long>(text.substr(0, comma));
    const std::optional<long> center = numberOf<long>(text.substr(comma + 1));
    if (!width || !center || *width <= 0)
        return std::nullopt;
    return DisplayWindow{*width, *center};
}

ParsedCommandLine failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

} // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ConvertOptions options;
    std::optional<PictureFormat> namedFormat;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument as this option's value and moves i past it, so the value is
        // never read as an option or a file. For example, "--frame -2" takes "-2" as its value,
        // which is then refused.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        // Arguments after --help are not examined, and arguments before it have already passed
        // their checks.
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return {options, {}};
        }
        if (argument == "--info") {
            options.info = true;
        } else if (argument == "--interpolate") {
            options.interpolate = true;
        } else if (argument == "--frame" || argument == "--window" || argument == "--zoom" ||
                   argument == "--quality" || argument == "--format") {
            const std::optional<std::string> text = value();
            if (!text)
                return failure(argument + " needs a value");
            if (argument == "--frame") {
                const std::optional<int> frame = numberOf<int>(*text);
                if (!frame || *frame < 1)
                    return failure("--frame takes a frame number from 1 on, not \"" + *text + "\"");
                options.frame = *frame;
            } else if (argument == "--window") {
                options.window = windowOf(*text);
                if (!options.window)
                    return failure("--window takes WIDTH,LEVEL with a positive width, not \"" +
                                   *text + "\"");
            } else if (argument == "--zoom") {
                const std::optional<double> zoom = numberOf<double>(*text);
                if (!zoom || !std::isfinite(*zoom) || *zoom <= 0)
                    return failure("--zoom takes a positive factor, not \"" + *text + "\"");
                options.zoom = *zoom;
            } else if (argument == "--quality") {
                options.quality = numberOf<int>(*text);
                if (!options.quality || *options.quality < 1 || *options.quality > 100)
                    return failure("--quality takes a number from 1 to 100, not \"" + *text + "\"");
            } else {
                namedFormat = formatNamed(*text);
                if (!namedFormat)
                    return failure("unknown format \"" + *text + "\" (bmp, gif, jpeg, pict, tiff)");
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            return failure("unknown option " + argument + " (see --help)");
        } else {
            files.push_back(argument);
        }
    }
    if (options.info) {
        // --info wants exactly one file; a --format given with it is parsed but ignored.
        if (files.size() != 1)
            return failure("--info takes one DICOM file");
        options.input = files[0];
        return {options, {}};
    }
    if (files.size() != 2)
        return failure("give a DICOM file and an output picture (see --help)");
    options.input = files[0];
    options.output = files[1];
    // --format wins over the extension: "out.jpg --format tiff" is written as TIFF.
    const std::optional<PictureFormat> format =
        namedFormat ? namedFormat : formatOfPath(options.output);
    if (!format)
        return failure("cannot tell the format of " + options.output + "; use --format");
    options.format = *format;
    return {options, {}};
}

std::string usageText() {
    return "Usage: gravon32-convert [options] INPUT.dcm OUTPUT\n"
           "       gravon32-convert --info INPUT.dcm\n"
           "\n"
           "Writes one frame of a DICOM image as a BMP, GIF, JPEG, PICT or TIFF picture, as the\n"
           "viewer's Save As does: the frame's display bitmap after windowing and zoom.\n"
           "The format follows OUTPUT's extension (.bmp .gif .jpg .jpeg .pict .pct .tif .tiff).\n"
           "\n"
           "Options:\n"
           "  --frame N        the frame to write, counted from 1 (default 1)\n"
           "  --window W,L     window width and level in stored pixel values\n"
           "                   (default: the image's full range)\n"
           "  --zoom F         zoom factor (default 1)\n"
           "  --interpolate    enlarge by bilinear interpolation instead of duplicating pixels\n"
           "  --quality Q      JPEG quality from 1 to 100 (default 75)\n"
           "  --format NAME    bmp, gif, jpeg, pict or tiff, whatever OUTPUT's extension\n"
           "  --info           print the image attributes the library reads, write nothing\n"
           "  --help           print this text\n"
           "\n"
           "GIF and PICT hold 8-bit pictures, so they are refused for RGB images.\n"
           "Exit status 0 on success; otherwise 1 and one line on standard error saying why.\n";
}

} // namespace gravonconvert
