// A fresh, empty viewer profile for each test: XDG_CONFIG_HOME points at a temporary directory
// while the test runs, and message boxes are recorded instead of shown.
#pragma once

#include "korva_test_support.h"
#include "platform/profile.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace tavion::test {

class ProfileTest : public ::testing::Test {
protected:
    ProfileTest()
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            saved_ = old;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
        profile_ = std::make_unique<platform::Profile>(QStringLiteral("Tavion32"));
    }
    ~ProfileTest() override
    {
        if (saved_)
            setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // A new Profile object on the same file, as the next dialog reads it.
    platform::Profile reread() const { return platform::Profile(QStringLiteral("Tavion32")); }

    platform::Profile& profile() { return *profile_; }
    std::vector<QString> messageTexts() const
    {
        std::vector<QString> texts;
        for (const auto& message : ui_.messages)
            texts.push_back(message.text);
        return texts;
    }

    korva::test::TempDir dir_{"korva-profile"};
    std::optional<std::string> saved_;
    std::unique_ptr<platform::Profile> profile_;
    platform::ScriptedUi ui_;
};

} // namespace tavion::test
