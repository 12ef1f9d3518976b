// Where the frame decoders send what they have to say. The decoders themselves only call this
// interface, so tests record the texts and fuzz targets drop them.
#pragma once

#include <string_view>

namespace gravon {

class CodecMessages {
public:
    virtual ~CodecMessages() = default;
    // The image library's diagnostic stream (one line each): the RLE decoder's reports.
    virtual void diagnostic(std::string_view line) = 0;
    // Standard error: the JPEG decoders' errors and warnings, each text as it is given.
    virtual void error(std::string_view text) = 0;
    // Standard output: the lossless decoder's header text of every decoded frame.
    virtual void header(std::string_view text) = 0;
    // A modal message box owned by the active window.
    virtual void messageBox(std::string_view text, std::string_view title, bool errorIcon) = 0;
};

// The messages of a running program: diagnostic stream, stderr, stdout and platform::ui().
CodecMessages& processMessages();

// Drops everything (fuzz targets, benchmarks).
class SilentMessages : public CodecMessages {
public:
    void diagnostic(std::string_view) override {}
    void error(std::string_view) override {}
    void header(std::string_view) override {}
    void messageBox(std::string_view, std::string_view, bool) override {}
};

} // namespace gravon
