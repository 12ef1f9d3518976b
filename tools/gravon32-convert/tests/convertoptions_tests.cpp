// The converter's command line: accepted forms with their values, and one-line refusals.
#include "convertoptions.h"

#include <gtest/gtest.h>

namespace gravonconvert {
namespace {

// The extension is matched case-insensitively ("out.JPEG"), and the window is read as width then
// centre, so a negative centre is accepted.
TEST(ConvertOptions, AcceptedCommandLines) {
    ParsedCommandLine parsed =
        parseCommandLine({"--frame", "3", "--window", "400,-50", "--zoom", "1.5", "--interpolate",
                          "--quality", "90", "in.dcm", "out.JPEG"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const ConvertOptions& options = *parsed.options;
    EXPECT_EQ(options.input, "in.dcm");
    EXPECT_EQ(options.output, "out.JPEG");
    EXPECT_EQ(options.format, PictureFormat::Jpeg);
    EXPECT_EQ(options.frame, 3);
    ASSERT_TRUE(options.window);
    EXPECT_EQ(options.window->width, 400);
    EXPECT_EQ(options.window->center, -50);
    EXPECT_DOUBLE_EQ(options.zoom, 1.5);
    EXPECT_TRUE(options.interpolate);
    EXPECT_EQ(options.quality, 90);

    struct Case {
        std::vector<std::string> arguments;
        PictureFormat format;
    };
    // --format overrides the extension and may come after the file names ("b.bmp" with --format
    // gif gives GIF). With no options the frame defaults to 1 and there is no window.
    for (const Case& c : {Case{{"a.dcm", "b.bmp"}, PictureFormat::Bmp},
                          Case{{"a.dcm", "b.gif"}, PictureFormat::Gif},
                          Case{{"a.dcm", "b.jpg"}, PictureFormat::Jpeg},
                          Case{{"a.dcm", "b.pct"}, PictureFormat::Pict},
                          Case{{"a.dcm", "b.PICT"}, PictureFormat::Pict},
                          Case{{"a.dcm", "b.tif"}, PictureFormat::Tiff},
                          Case{{"a.dcm", "b.tiff"}, PictureFormat::Tiff},
                          Case{{"--format", "tiff", "a.dcm", "b.out"}, PictureFormat::Tiff},
                          Case{{"a.dcm", "b.bmp", "--format", "gif"}, PictureFormat::Gif}}) {
        SCOPED_TRACE(c.arguments.back());
        parsed = parseCommandLine(c.arguments);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->format, c.format);
        EXPECT_EQ(parsed.options->frame, 1);
        EXPECT_FALSE(parsed.options->window);
    }

    // --info needs only the input file, and --help is accepted after a lone file name.
    parsed = parseCommandLine({"--info", "a.dcm"});
    ASSERT_TRUE(parsed.options);
    EXPECT_TRUE(parsed.options->info);
    parsed = parseCommandLine({"a.dcm", "--help"});
    ASSERT_TRUE(parsed.options);
    EXPECT_TRUE(parsed.options->help);
}

// Each of these must give no options and a one-line error: no files or too many, an unknown or
// missing extension, frame 0, a window without a centre or with width 0, a negative or infinite
// zoom, quality outside 1 to 100, an option missing its value, an unknown option, --info with no
// file or two.
TEST(ConvertOptions, RefusedCommandLines) {
    const std::vector<std::string> cases[] = {
        {},
        {"a.dcm"},
        {"a.dcm", "b.bmp", "c.bmp"},
        {"a.dcm", "b.png"},
        {"a.dcm", "b"},
        {"--format", "png", "a.dcm", "b.bmp"},
        {"--frame", "0", "a.dcm", "b.bmp"},
        {"--frame", "two", "a.dcm", "b.bmp"},
        {"--window", "400", "a.dcm", "b.bmp"},
        {"--window", "0,40", "a.dcm", "b.bmp"},
        {"--window", "400,4x", "a.dcm", "b.bmp"},
        {"--zoom", "-2", "a.dcm", "b.bmp"},
        {"--zoom", "inf", "a.dcm", "b.bmp"},
        {"--quality", "0", "a.dcm", "b.jpg"},
        {"--quality", "101", "a.dcm", "b.jpg"},
        {"a.dcm", "b.jpg", "--quality"},
        {"--colour", "a.dcm", "b.bmp"},
        {"--info"},
        {"--info", "a.dcm", "b.dcm"},
    };
    for (const auto& arguments : cases) {
        // Joins the arguments with spaces for the trace, so a failing case can be told apart.
        std::string line;
        for (const std::string& a : arguments)
            line += a + " ";
        SCOPED_TRACE(line);
        const ParsedCommandLine parsed = parseCommandLine(arguments);
        EXPECT_FALSE(parsed.options);
        EXPECT_FALSE(parsed.error.empty());
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

// Every option the parser accepts must appear in the usage text.
TEST(ConvertOptions, UsageNamesEveryOption) {
    const std::string usage = usageText();
    for (const char* option : {"--frame", "--window", "--zoom", "--interpolate", "--quality",
                               "--format", "--info", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
} // namespace gravonconvert
