#include "platform/programdir.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace platform {
namespace {

TEST(ProgramDirectory, IsTheDirectoryOfTheRunningTest) {
    std::filesystem::path program = programFilePath();
    EXPECT_EQ(program.filename(), "platform_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(program));
    EXPECT_EQ(programDirectory(), program.parent_path().string());
    EXPECT_NE(programDirectory().back(), '/');
}

TEST(DataDirectory, WritableProgramDirectoryServesAsIs) {
    korva::test::TempDir dir{"korva-programdir"};
    EXPECT_EQ(dataDirectory("Tavion32", dir.path().string()), dir.path().string());
    EXPECT_EQ(dataDirectory("Tavion32"), programDirectory()); // the build tree is writable
}

TEST(DataDirectory, OtherwiseThePerUserDataDirectoryIsMade) {
    korva::test::TempDir dataHome{"korva-datahome"};
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);

    // A directory that does not exist (root may write anywhere, so permissions prove nothing).
    std::string directory = dataDirectory("Nimbre32", "/nonexistent/korva/bin");
    EXPECT_EQ(directory, (dataHome.path() / "Korva" / "Nimbre32").string());
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    // A regular file is not a directory either.
    EXPECT_EQ(dataDirectory("Nimbre32", programFilePath()), directory);

    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace platform
