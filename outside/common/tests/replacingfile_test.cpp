// Files replaced whole: the modes they get, links at their place, nothing left beside them.
#include "replacingfile.h"

#include "korva_test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace korva {
namespace {

namespace fs = std::filesystem;

// Reads the file back as raw bytes, so the comparisons see exactly what was written.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Open, write, close, then commit, in that order; the && stops at the first failure, so a failed
// close never commits.
bool write(const fs::path& destination, const std::string& text) {
    ReplacingFile file(destination.string());
    std::FILE* stream = file.openStream();
    if (!stream)
        return false;
    const bool written = std::fputs(text.c_str(), stream) >= 0;
    return std::fclose(stream) == 0 && written && file.commit();
}

// lstat reports a link's own mode, not its target's; the mask keeps the permission and set-id
// bits.
mode_t modeOf(const fs::path& file) {
    struct stat info {};
    ::lstat(file.c_str(), &info);
    return info.st_mode & 07777;
}

class ReplacingFileTest : public ::testing::Test {
protected:
    void TearDown() override { ::umask(saved_); }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_.path()), {}));
    }
    // Set in the initializer, so umask 022 holds before each test body; TearDown restores the
    // saved mask.
    mode_t saved_ = ::umask(022);
    korva::test::TempDir dir_{"replacing"};
};

// New files get 0644 under umask 022 and 0600 under 077, but a replaced file keeps the 0640 set on
// it despite umask 077.
TEST_F(ReplacingFileTest, NewFileTakesTheUmaskModeAndAReplacedOneKeepsItsMode) {
    const fs::path target = dir_ / "a.dcm";
    ASSERT_TRUE(write(target, "first"));
    EXPECT_EQ(modeOf(target), 0644u);
    ::umask(077);
    ASSERT_TRUE(write(dir_ / "b.dcm", "x"));
    EXPECT_EQ(modeOf(dir_ / "b.dcm"), 0600u);
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(write(target, "second"));
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(contents(target), "second");
    // Only a.dcm and b.dcm: no temporary file is left beside them.
    EXPECT_EQ(entries(), 2u);
}

TEST_F(ReplacingFileTest, LinkAtTheDestinationIsReplacedNotFollowed) {
    const fs::path outside = dir_ / "outside.txt";
    std::ofstream(outside) << "untouched";
    const fs::path target = dir_ / "CT.1.2.dcm";
    fs::create_symlink(outside, target);
    ASSERT_TRUE(write(target, "received"));
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(contents(target), "received");
    EXPECT_EQ(contents(outside), "untouched");
}

// Closing without commit leaves the old contents and no stray file; a destination in a missing
// directory fails at every step.
TEST_F(ReplacingFileTest, AbandonedOrFailedWritesLeaveTheDestinationAsItWas) {
    const fs::path target = dir_ / "a.dcm";
    ASSERT_TRUE(write(target, "kept"));
    {
        ReplacingFile abandoned(target.string());
        std::FILE* stream = abandoned.openStream();
        ASSERT_NE(stream, nullptr);
        std::fputs("partial", stream);
        std::fclose(stream);
    }
    EXPECT_EQ(contents(target), "kept");
    EXPECT_EQ(entries(), 1u);
    ReplacingFile nowhere((dir_ / "missing-dir" / "a.dcm").string());
    EXPECT_FALSE(nowhere.isOpen());
    EXPECT_EQ(nowhere.openStream(), nullptr);
    EXPECT_FALSE(nowhere.commit());
}

} // namespace
} // namespace korva
