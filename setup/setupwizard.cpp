/*
 * Moves the widget-free wizard from state to state. Each button method acts only in the state
 * whose dialog shows that button and otherwise leaves the state alone, so a stray call is
 * harmless. The edited destination is checked and normalized before Confirmation. Confirming
 * creates a missing directory, or goes back to Destination when that fails. Abort remembers the
 * state it interrupted so that resume can return there. Complete, Error and Failure all reach
 * Ended through bye.
 */
#include "setup/setupwizard.h"

#include "setup/destinationcheck.h"
#include "setup/setuptexts.h"

#include <filesystem>
#include <system_error>

namespace setup {

SetupWizard::SetupWizard(std::string destination) : destination_(std::move(destination)) {}

void SetupWizard::startSetup() {
    if (state_ == WizardState::Welcome)
        state_ = WizardState::Destination;
}

void SetupWizard::abort() {
    // AbortConfirmation itself is not listed, so a second abort cannot overwrite remembered_ with
    // AbortConfirmation and leave resume with nowhere to go back to.
    if (state_ == WizardState::Welcome || state_ == WizardState::Destination ||
        state_ == WizardState::Copy) {
        remembered_ = state_;
        state_ = WizardState::AbortConfirmation;
    }
}

std::string SetupWizard::acceptDestination(const std::string& text) {
    if (state_ != WizardState::Destination)
        return {};
    std::string error = destinationError(text);
    if (!error.empty())
        return error;
    // The normalized form, not the typed text, is what the existence checks, the confirmation
    // texts and the copy use from here on.
    destination_ = normalizedDestination(text);
    state_ = WizardState::Confirmation;
    return {};
}

bool SetupWizard::destinationExists() const {
    std::error_code error;
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception, and false makes confirmationTexts offer to create the directory.
    return std::filesystem::is_directory(destination_, error);
}

ConfirmationTexts SetupWizard::confirmationTexts() const {
    if (destinationExists())
        return {text::kAskSetupIn, destination_, text::kDoYouAgree, text::kYes};
    return {text::kDirectory, destination_, text::kCreateIt, text::kCreate};
}

std::string SetupWizard::confirm() {
    if (state_ != WizardState::Confirmation)
        return {};
    if (!destinationExists()) {
        std::error_code error;
        std::filesystem::create_directories(destination_, error);
        // Existence is checked again because the call can leave no directory behind without
        // setting error. Either way the user is returned to Destination to correct the path.
        if (error || !destinationExists()) {
            state_ = WizardState::Destination;
            return text::kCannotCreate;
        }
    }
    state_ = WizardState::Copy;
    return {};
}

void SetupWizard::correct() {
    if (state_ == WizardState::Confirmation)
        state_ = WizardState::Destination;
}

void SetupWizard::copied(bool shortcutsCreated) {
    if (state_ == WizardState::Copy)
        state_ = shortcutsCreated ? WizardState::Complete : WizardState::Failure;
}

void SetupWizard::copyFailed() {
    if (state_ == WizardState::Copy)
        state_ = WizardState::Error;
}

void SetupWizard::resume() {
    if (state_ == WizardState::AbortConfirmation)
        state_ = remembered_;
}

void SetupWizard::confirmAbort() {
    if (state_ == WizardState::AbortConfirmation)
        state_ = WizardState::Ended;
}

void SetupWizard::bye() {
    if (state_ == WizardState::Complete || state_ == WizardState::Error ||
        state_ == WizardState::Failure)
        state_ = WizardState::Ended;
}

} // namespace setup
