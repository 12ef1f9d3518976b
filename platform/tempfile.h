// Temporary files with unique names in the temporary directory ($TMPDIR, else /tmp), so that
// no two copies of a program ever share a fixed temporary name.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Creates a new empty file named prefix + unique part + suffix; its path, empty on failure.
std::string createTempFile(std::string_view prefix = "korva", std::string_view suffix = "");

// A temporary file that is removed when the object goes away.
class TempFile {
public:
    explicit TempFile(std::string_view prefix = "korva", std::string_view suffix = "");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool isValid() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace platform
