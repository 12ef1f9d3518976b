// korva-sample-study: writes the suite's sample study (CT, MR, ultrasound cine, secondary
// captures, their compressed copies and a DICOMDIR) into a directory.
#include "sample_study.h"

#include <dcmtk/oflog/oflog.h>

#include <cstdio>
#include <exception>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output-directory>\n", argv[0]);
        return 2;
    }
    // The toolkit reports every file it adds to the directory, and warns about each RLE copy
    // that the directory's profile does not list; only its errors matter here.
    OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
    try {
        const std::filesystem::path root = argv[1];
        const auto files = korva::samplestudy::writeSampleStudy(root);
        std::uintmax_t bytes = 0;
        for (const auto& file : files)
            bytes += std::filesystem::file_size(root / file.fileId);
        std::printf("Wrote %zu DICOM files (%ju bytes) and a DICOMDIR to %s\n", files.size(), bytes,
                    root.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korva-sample-study: %s\n", error.what());
        return 1;
    }
}
