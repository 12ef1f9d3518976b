// The decoders' messages in a running program.
#include "imagelib/codecs/codecmessages.h"

#include "imagelib/bitmap/diagnostic.h"
#include "platform/ui.h"

#include <QString>
#include <cstdio>

namespace gravon {
namespace {

void write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    // Some of the decoders' texts carry no line end of their own; the stream stays in lines.
    if (text.empty() || text.back() != '\n')
        std::fputc('\n', stream);
    std::fflush(stream);
}

class ProcessMessages : public CodecMessages {
public:
    void diagnostic(std::string_view line) override { gravon::diagnostic(line); }
    void error(std::string_view text) override { write(stderr, text); }
    void header(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    void messageBox(std::string_view text, std::string_view title, bool errorIcon) override {
        platform::ui().messageBox(QString::fromUtf8(text.data(), qsizetype(text.size())),
                                  QString::fromUtf8(title.data(), qsizetype(title.size())),
                                  platform::Buttons::Ok,
                                  errorIcon ? platform::Icon::Error : platform::Icon::None);
    }
};

} // namespace

CodecMessages& processMessages() {
    static ProcessMessages messages;
    return messages;
}

} // namespace gravon
