/*
 * Tests FileCopier on the Distribution fixture: a complete copy that checks contents, times and
 * execute bits; an abort partway through one file followed by a resume; four kinds of failure on
 * the fourth file; and the truncation of percent. Each test observes the copier through
 * onProgress, which it sets before run; that callback may call requestAbort to stop the copy at a
 * chosen point.
 */
#include "setup/distributiontable.h"
#include "setup/filecopier.h"
#include "distributionfixture.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace setup {
namespace {

using korva::test::readFile;
using korva::test::TempDir;
namespace fs = std::filesystem;

TEST(FileCopier, InstallsEveryFileWithTheSourcesTimesAndProgramsExecutable) {
    Distribution dist;
    FileCopier copier(dist.setupDir.path().string(), dist.destination.path().string());
    int calls = 0;
    copier.onProgress = [&] { ++calls; };
    ASSERT_EQ(copier.run(), FileCopier::Outcome::Copied) << copier.errorMessage();
    EXPECT_EQ(copier.percent(), 100);
    EXPECT_EQ(copier.copiedBytes(), copier.totalBytes());
    // Each fixture file is at least 9000 bytes, and progress is reported every 4096 bytes (the
    // resume test relies on this step), so every file produces at least three calls.
    EXPECT_GE(calls, 10 * 3);
    for (std::size_t i = 0; i < kDistributionFiles.size(); ++i) {
        SCOPED_TRACE(kDistributionFiles[i].installedName);
        EXPECT_TRUE(readFile(dist.target(i)) == dist.contents[i]);
        struct stat target {}, source {};
        ASSERT_EQ(::stat(dist.target(i).c_str(), &target), 0);
        ASSERT_EQ(::stat(copier.sourcePath(i).c_str(), &source), 0);
        // The fixture set the source times in the past, so a target stamped with the current time
        // would fail these comparisons.
        EXPECT_EQ(target.st_mtim.tv_sec, source.st_mtim.tv_sec);
        EXPECT_EQ(target.st_atim.tv_sec, source.st_atim.tv_sec);
        // Mask 0111 tests for any execute bit, which must be present exactly for the table's
        // programs.
        EXPECT_EQ((target.st_mode & 0111) != 0, kDistributionFiles[i].program);
    }
    // Exactly ten entries means no temporary or partial file was left beside the targets.
    EXPECT_EQ(std::distance(fs::directory_iterator(dist.destination.path()), {}), 10);
}

TEST(FileCopier, AbortDuringTheThirdFileAndResumeCopiesItAgainFromItsStart) {
    Distribution dist;
    FileCopier copier(dist.setupDir.path().string(), dist.destination.path().string());
    copier.onProgress = [&] {
        // The abort is requested more than 4096 bytes into the third file (index 2), so part of
        // that file had been written when run stopped.
        if (copier.currentIndex() == 2 && copier.copiedBytes() > dist.sizeBefore(2) + 4096)
            copier.requestAbort();
    };
    ASSERT_EQ(copier.run(), FileCopier::Outcome::Aborted);
    EXPECT_EQ(copier.currentIndex(), 2u);
    EXPECT_TRUE(fs::exists(dist.target(1)));
    // Nothing of the interrupted file is left, under its name or any other.
    EXPECT_EQ(std::distance(fs::directory_iterator(dist.destination.path()), {}), 2);

    // Deleting an already finished file shows that the resumed run starts at currentIndex instead
    // of going over the earlier files again, because this file stays absent.
    fs::remove(dist.target(0)); // a file already done is not copied again
    std::vector<std::uint64_t> progress;
    copier.onProgress = [&] { progress.push_back(copier.copiedBytes()); };
    ASSERT_EQ(copier.run(), FileCopier::Outcome::Copied) << copier.errorMessage();
    ASSERT_FALSE(progress.empty());
    // The first report of the resumed run equals the bytes of files 0 and 1, which means the third
    // file is counted again from its start. The second report is exactly one 4096-byte step later.
    EXPECT_EQ(progress.front(), dist.sizeBefore(2));
    EXPECT_EQ(progress[1], dist.sizeBefore(2) + 4096);
    EXPECT_FALSE(fs::exists(dist.target(0)));
    for (std::size_t i = 1; i < kDistributionFiles.size(); ++i)
        EXPECT_TRUE(readFile(dist.target(i)) == dist.contents[i]) << i;
}

TEST(FileCopier, FailuresNameThePathAndLeaveNoPartialTarget) {
    struct Case {
        const char* what;
        void (*damage)(Distribution&);
        std::string (*message)(const FileCopier&);
        std::size_t failingIndex;
    };
    // Each case damages only the fourth file (index 3) and expects the copier to fail there, with
    // that file's path followed by the read or write text. File 2, before the failure, must stay
    // complete.
    const Case cases[] = {
        {"missing source",
         [](Distribution& d) { fs::remove(d.setupDir / sourceName(kDistributionFiles[3].installedName)); },
         [](const FileCopier& c) { return c.sourcePath(3) + "\nCan't open file for reading"; }, 3},
        {"damaged header",
         [](Distribution& d) {
             std::fstream f(d.setupDir / sourceName(kDistributionFiles[3].installedName),
                            std::ios::in | std::ios::out | std::ios::binary);
             // Overwriting the first two bytes breaks the compressed header, so the source is
             // refused as unreadable instead of being expanded.
             f.write("XZ", 2);
         },
         [](const FileCopier& c) { return c.sourcePath(3) + "\nCan't open file for reading"; }, 3},
        {"truncated source",
         [](Distribution& d) {
             fs::path p = d.setupDir / sourceName(kDistributionFiles[3].installedName);
             fs::resize_file(p, fs::file_size(p) / 2);
         },
         [](const FileCopier& c) { return c.sourcePath(3) + "\nCan't open file for reading"; }, 3},
        {"target cannot be created",
         [](Distribution& d) { fs::create_directory(d.target(3).string() + ".partial"); },
         [](const FileCopier& c) { return c.targetPath(3) + "\nCan't open file for writing"; }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Distribution dist;
        c.damage(dist);
        FileCopier copier(dist.setupDir.path().string(), dist.destination.path().string());
        ASSERT_EQ(copier.run(), FileCopier::Outcome::Failed);
        EXPECT_EQ(copier.errorMessage(), c.message(copier));
        EXPECT_EQ(copier.currentIndex(), c.failingIndex);
        EXPECT_FALSE(fs::exists(dist.target(c.failingIndex)));
        EXPECT_TRUE(readFile(dist.target(2)) == dist.contents[2]);
    }
}

TEST(FileCopier, PercentIsTruncated) {
    Distribution dist;
    FileCopier copier(dist.setupDir.path().string(), dist.destination.path().string());
    std::vector<int> seen;
    copier.onProgress = [&] {
        seen.push_back(copier.percent());
        // The value must be the floored integer quotient: for example, 999 of 1000 bytes gives 99,
        // never 100.
        EXPECT_EQ(copier.percent(), int(copier.copiedBytes() * 100 / copier.totalBytes()));
    };
    copier.run();
    EXPECT_EQ(seen.front(), 0);
    // Sorted order means percent never decreases over the course of a run.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

} // namespace
} // namespace setup
