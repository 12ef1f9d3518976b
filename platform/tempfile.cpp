/*
 * Builds a name template in $TMPDIR (else /tmp) and lets mkstemps create the file with a unique
 * name. It then closes the descriptor and keeps only the path. TempFile holds that path and
 * removes the file when destroyed.
 */
#include "tempfile.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::string tempDirectory() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && tmpdir[0] ? tmpdir : "/tmp";
}

} // namespace

std::string createTempFile(std::string_view prefix, std::string_view suffix) {
    std::string name = tempDirectory() + "/" + std::string(prefix) + "XXXXXX" + std::string(suffix);
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // The suffix length tells mkstemps to leave the trailing suffix alone and replace only the six
    // X's before it: "/tmp/korvaXXXXXX.bmp" becomes something like "/tmp/korvaa1B2c3.bmp".
    int fd = mkstemps(buffer.data(), int(suffix.size()));
    if (fd < 0)
        return {};
    ::close(fd);
    return buffer.data();
}

TempFile::TempFile(std::string_view prefix, std::string_view suffix)
    : path_(createTempFile(prefix, suffix)) {}

TempFile::~TempFile() {
    // A failed creation leaves path_ empty, so nothing is removed.
    if (!path_.empty())
        std::remove(path_.c_str());
}

} // namespace platform
