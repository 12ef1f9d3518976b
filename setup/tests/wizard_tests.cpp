/*
 * Tests the wizard's logic without any window: destinationError, normalizedDestination and
 * defaultDestination check and shape the path typed in, and SetupWizard is walked through its
 * states by direct calls. Each call stands for a button pressed in a dialog, and the tests check
 * the state after it, the error text it returns, and what it does on disk.
 */
#include "setup/destinationcheck.h"
#include "setup/setupwizard.h"

#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace setup {
namespace {

using korva::test::TempDir;
using S = WizardState;

TEST(Destination, RefusesEmptyAndRelativePaths) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "You have to specify a destination directory !"},
        {"tavion", "An absolute path is requred !\n(Drive has to be specified)"},
        {"D:", "An absolute path is requred !\n(Drive has to be specified)"},
        {"C:\\Tavion", "An absolute path is requred !\n(Drive has to be specified)"},
        {"/opt/tavion", ""},
        {"/", ""},
    };
    // Drive-letter paths such as D: are refused like relative ones; only the paths starting with /
    // pass, the root included.
    for (const auto& [text, error] : cases)
        EXPECT_EQ(destinationError(text), error) << text;
    // Trailing slashes are stripped, but / stays /.
    EXPECT_EQ(normalizedDestination("/opt/tavion//"), "/opt/tavion");
    EXPECT_EQ(normalizedDestination("/"), "/");
}

TEST(Destination, DefaultIsInTheHome) {
    TempDir home{"korva-home"};
    std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
    // HOME points at a temporary directory so the default can be predicted as HOME followed by
    // /Tavion.
    setenv("HOME", home.path().c_str(), 1);
    EXPECT_EQ(defaultDestination(), home.path().string() + "/Tavion");
    setenv("HOME", saved.c_str(), 1);
}

TEST(SetupWizard, WalksFromWelcomeToCopyWithEveryDetour) {
    TempDir dir{"korva-wizard"};
    SetupWizard wizard((dir / "Tavion").string());
    EXPECT_EQ(wizard.state(), S::Welcome);
    // abort leads to AbortConfirmation and resume returns to the step it left, here Welcome and
    // later Destination.
    wizard.abort();
    EXPECT_EQ(wizard.state(), S::AbortConfirmation);
    wizard.resume();
    EXPECT_EQ(wizard.state(), S::Welcome);
    wizard.startSetup();
    EXPECT_EQ(wizard.state(), S::Destination);

    EXPECT_EQ(wizard.acceptDestination("tavion"),
              "An absolute path is requred !\n(Drive has to be specified)");
    // A refused destination returns its message and leaves the state at Destination.
    EXPECT_EQ(wizard.acceptDestination(""), "You have to specify a destination directory !");
    EXPECT_EQ(wizard.state(), S::Destination);
    wizard.abort();
    wizard.resume();
    EXPECT_EQ(wizard.state(), S::Destination);

    // An existing directory is asked about, a missing one offered for creation.
    EXPECT_EQ(wizard.acceptDestination(dir.path().string() + "/"), "");
    // The trailing slash typed above is stripped before the destination is stored.
    EXPECT_EQ(wizard.destination(), dir.path().string());
    ConfirmationTexts existing = wizard.confirmationTexts();
    EXPECT_EQ(existing.before, "You asked for setup in");
    EXPECT_EQ(existing.directory, dir.path().string());
    EXPECT_EQ(existing.after, "Do you agree ?");
    EXPECT_EQ(existing.acceptButton, "Yes");
    // correct answers the confirmation by going back to Destination instead of on.
    wizard.correct();
    EXPECT_EQ(wizard.state(), S::Destination);

    std::string missing = (dir / "new" / "Tavion").string();
    EXPECT_EQ(wizard.acceptDestination(missing), "");
    ConfirmationTexts create = wizard.confirmationTexts();
    EXPECT_EQ(create.before, "Directory");
    EXPECT_EQ(create.directory, missing);
    EXPECT_EQ(create.after, "doest not exist. Create it ?");
    EXPECT_EQ(create.acceptButton, "Create");
    // confirm creates the missing directory, the missing parent new included, and moves to Copy.
    EXPECT_EQ(wizard.confirm(), "");
    EXPECT_TRUE(std::filesystem::is_directory(missing));
    EXPECT_EQ(wizard.state(), S::Copy);

    // copyAborted stands for Abort during the copy; resume returns to Copy.
    wizard.copyAborted();
    EXPECT_EQ(wizard.state(), S::AbortConfirmation);
    wizard.resume();
    EXPECT_EQ(wizard.state(), S::Copy);
}

TEST(SetupWizard, DirectoryThatCannotBeCreatedReturnsToDestination) {
    TempDir dir{"korva-wizard"};
    std::ofstream(dir / "file") << "x";
    SetupWizard wizard("/");
    wizard.startSetup();
    // acceptDestination only checks the text, so a path below a regular file passes; confirm fails
    // when it tries to create it and sends the wizard back to Destination.
    ASSERT_EQ(wizard.acceptDestination((dir / "file" / "Tavion").string()), "");
    EXPECT_EQ(wizard.confirm(), "Sorry...\nThis directory cannot be created");
    EXPECT_EQ(wizard.state(), S::Destination);
}

TEST(SetupWizard, EndStates) {
    struct Case {
        void (*finish)(SetupWizard&);
        S after;
    };
    // Captureless lambdas convert to the function pointer in Case. copied(true) ends in Complete,
    // copied(false) in Failure, copyFailed in Error.
    const Case cases[] = {
        {[](SetupWizard& w) { w.copied(true); }, S::Complete},
        {[](SetupWizard& w) { w.copied(false); }, S::Failure},
        {[](SetupWizard& w) { w.copyFailed(); }, S::Error},
    };
    TempDir dir{"korva-wizard"};
    for (const Case& c : cases) {
        SetupWizard wizard(dir.path().string());
        wizard.startSetup();
        wizard.acceptDestination(dir.path().string());
        // dir already exists, so confirm has nothing to create.
        wizard.confirm();
        c.finish(wizard);
        EXPECT_EQ(wizard.state(), c.after);
        // bye takes each of the three end states to Ended.
        wizard.bye();
        EXPECT_EQ(wizard.state(), S::Ended);
    }
    SetupWizard aborted(dir.path().string());
    aborted.abort();
    // Confirming an abort from Welcome ends the wizard at once.
    aborted.confirmAbort();
    EXPECT_EQ(aborted.state(), S::Ended);
}

} // namespace
} // namespace setup
