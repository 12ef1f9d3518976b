/*
 * Tests TempFile and createTempFile. Each TempFile creates an empty file whose name starts with
 * the given prefix and ends with the given extension; the file is distinct per object and removed
 * when the object is destroyed. createTempFile places its file in TMPDIR and returns an empty
 * string when that directory does not exist.
 */
#include "platform/tempfile.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace platform {
namespace {

TEST(TempFile, NamesAreUniqueAndFilesRemovedWithTheObject) {
    std::set<std::string> paths;
    {
        TempFile first("tavion_tmp", ".dcm");
        TempFile second("tavion_tmp", ".dcm");
        for (const TempFile* file : {&first, &second}) {
            ASSERT_TRUE(file->isValid());
            std::filesystem::path path = file->path();
            EXPECT_TRUE(std::filesystem::is_regular_file(path));
            EXPECT_EQ(std::filesystem::file_size(path), 0u);
            EXPECT_EQ(path.extension(), ".dcm");
            EXPECT_EQ(path.filename().string().rfind("tavion_tmp", 0), 0u);
            paths.insert(path.string());
        }
    }
    // The same arguments still gave two different paths.
    EXPECT_EQ(paths.size(), 2u);
    // Checked after the scope ends: both files went with their objects.
    for (const std::string& path : paths)
        EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TempFile, UsesTmpdirAndFailsCleanlyWhenItIsMissing) {
    korva::test::TempDir dir{"korva-tmpdir"};
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    setenv("TMPDIR", dir.path().c_str(), 1);
    std::string made = createTempFile();
    EXPECT_EQ(std::filesystem::path(made).parent_path(), dir.path());
    // TMPDIR now points at a directory that does not exist.
    setenv("TMPDIR", (dir.path() / "missing").c_str(), 1);
    EXPECT_EQ(createTempFile(), "");
    // Constructed while TMPDIR is still missing, so there is no file behind it.
    TempFile invalid;
    EXPECT_FALSE(invalid.isValid());
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
} // namespace platform
