// A file that holds the current fuzz input, for readers that take a path: made once per
// process in the temporary directory, rewritten for every input, removed at exit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace korvafuzz {

class InputFile {
public:
    explicit InputFile(const char* suffix) {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/korva-fuzz-XXXXXX" + suffix;
        const int fd = mkstemps(path_.data(), static_cast<int>(std::string(suffix).size()));
        if (fd < 0)
            std::abort();
        close(fd);
    }
    ~InputFile() { std::remove(path_.c_str()); }

    const char* write(const std::uint8_t* data, std::size_t size) {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
            std::abort();
        return path_.c_str();
    }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

} // namespace korvafuzz
