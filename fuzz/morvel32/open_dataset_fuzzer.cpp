// Opens arbitrary bytes as a data set file with each open flag, calls every getter on every
// node of the tree and saves it in both ways (as the anonymizer does with received files);
// AddressSanitizer reports any read or write outside a buffer.
#include "contracts/morvel32.h"
#include "exercise_tree.h"

#include <dcmtk/oflog/oflog.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The library opens files by path: the input lives in a memory file reached through /proc.
int inputFile() {
    static const int fd = [] {
        const int created = ::memfd_create("morvel32-fuzz-input", MFD_CLOEXEC);
        if (created < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        return created;
    }();
    return fd;
}

// Saved copies go to a directory of this process in shared memory, removed at exit.
std::filesystem::path outputDir() {
    return std::filesystem::path("/dev/shm") / ("morvel32-fuzz-" + std::to_string(::getpid()));
}

const std::string& outputPath() {
    static const std::string path = [] {
        std::filesystem::create_directories(outputDir());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(outputDir(), ignored);
        });
        return (outputDir() / "saved.dcm").string();
    }();
    return path;
}

bool writeInput(const std::uint8_t* data, std::size_t size) {
    const int fd = inputFile();
    if (::ftruncate(fd, 0) != 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

// DCMTK's parser warnings would flood the output and slow every run down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!writeInput(data, size)) {
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(inputFile());
    dcIsDicomFile(path.c_str());
    for (const unsigned flags : {dcOpenHeader, dcOpenAttributes, dcOpenEverything}) {
        if (DCT_Node* root = dcOpenDataSetFile(path.c_str(), flags)) {
            morvel::test::exerciseTree(*root, size, flags == dcOpenEverything ? "/dev/null" : "");
            if (flags == dcOpenEverything) {
                root->SaveDataSetAs(outputPath().c_str(), dcSaveModifiedCopy);
                root->SaveDataSetAs(outputPath().c_str(), dcSaveExplicitLittle);
            }
            // A tree read up to its pixel data is never written out as an image.
            if (flags == dcOpenHeader &&
                root->SaveDataSetAs(outputPath().c_str(), dcSaveModifiedCopy) != 0) {
                std::abort();
            }
            dcCloseDataSet(root);
        }
    }
    return 0;
}
