// The installer's sequence of dialogs as a model without widgets: which dialog is up, what it
// says, and where each of its buttons leads.
#pragma once

#include <string>

namespace setup {

enum class WizardState { Welcome, Destination, Confirmation, Copy, AbortConfirmation, Complete,
                         Error, Failure, Ended };

struct ConfirmationTexts {
    std::string before;     // above the directory
    std::string directory;
    std::string after;      // below it
    std::string acceptButton;
};

class SetupWizard {
public:
    explicit SetupWizard(std::string destination);

    WizardState state() const { return state_; }
    const std::string& destination() const { return destination_; }

    // Welcome: Setup. Welcome, Destination and Copy: Abort.
    void startSetup();
    void abort();
    // Destination: OK with the edited text; the refusal message (state unchanged) or empty.
    std::string acceptDestination(const std::string& text);
    // Confirmation.
    bool destinationExists() const;
    ConfirmationTexts confirmationTexts() const;
    // Accepting creates a missing directory; when that fails, the message is returned and the
    // wizard goes back to Destination as if Correct had been pressed.
    std::string confirm();
    void correct();
    // Copy: its outcome.
    void copied(bool shortcutsCreated);
    void copyAborted() { abort(); }
    void copyFailed();
    // Abort-confirmation.
    void resume();
    void confirmAbort();
    // Complete, Error, Failure: Bye.
    void bye();

private:
    WizardState state_ = WizardState::Welcome;
    WizardState remembered_ = WizardState::Welcome;
    std::string destination_;
};

} // namespace setup
