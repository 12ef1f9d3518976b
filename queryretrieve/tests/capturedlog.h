// Sends the engine's trace and error streams into temporary files for one test and gives
// their text back, so tests can check the lines the library writes to its log.
#pragma once

#include "queryretrieve/engine/enginesettings.h"

#include <cstdio>
#include <string>

namespace fendra::test {

class CapturedLog {
public:
    CapturedLog() : out_(std::tmpfile()), err_(std::tmpfile()) {
        auto& s = engine::settings();
        savedOut_ = s.out;
        savedErr_ = s.err;
        s.out = out_;
        s.err = err_;
    }
    ~CapturedLog() {
        auto& s = engine::settings();
        s.out = savedOut_;
        s.err = savedErr_;
        std::fclose(out_);
        std::fclose(err_);
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::string out() const { return read(out_); }
    std::string err() const { return read(err_); }

private:
    static std::string read(std::FILE* f) {
        std::fflush(f);
        std::string text;
        std::rewind(f);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fseek(f, 0, SEEK_END);
        return text;
    }
    std::FILE* out_;
    std::FILE* err_;
    std::FILE* savedOut_ = nullptr;
    std::FILE* savedErr_ = nullptr;
};

} // namespace fendra::test
