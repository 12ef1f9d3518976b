// A small distribution for the installer's tests: the ten compressed files in a setup directory
// and an empty destination.
#pragma once

#include "setup/distributiontable.h"
#include "tools/distribution/szdd_writer.h"

#include "korva_test_support.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace setup {

// A setup directory with the ten compressed files, each of several blocks and different, their
// times set in the past so that copied times show.
struct Distribution {
    korva::test::TempDir setupDir{"korva-setupdir"};
    korva::test::TempDir destination{"korva-destination"};
    std::vector<std::string> contents;

    Distribution() {
        for (std::size_t i = 0; i < kDistributionFiles.size(); ++i) {
            std::string content;
            while (content.size() < 9000 + i * 1000)
                content += std::string(kDistributionFiles[i].installedName) + " " +
                           std::to_string(content.size()) + "\n";
            contents.push_back(content);
            std::filesystem::path packed = setupDir / sourceName(kDistributionFiles[i].installedName);
            std::ofstream(packed, std::ios::binary) << distribution::szddCompress(content);
            struct timespec times[2] = {{1000000000 + long(i), 0}, {1100000000 + long(i), 0}};
            ::utimensat(AT_FDCWD, packed.c_str(), times, 0);
        }
    }
    std::filesystem::path target(std::size_t i) const {
        return destination / std::string(kDistributionFiles[i].installedName);
    }
    std::size_t sizeBefore(std::size_t index) const {
        std::size_t size = 0;
        for (std::size_t i = 0; i < index; ++i)
            size += contents[i].size();
        return size;
    }
};

} // namespace setup
