// Runs the installer: shows the dialog of each wizard state in turn, copies the files and
// creates the menu entries, until the wizard ends.
#pragma once

#include "setup/filecopier.h"
#include "setup/setupwizard.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace setup {

class SetupRunner {
public:
    SetupRunner(std::string setupDirectory, std::string destination, QWidget* owner = nullptr);

    // Shows a message box with its title; replaceable so that tests can read the messages.
    std::function<void(const QString& text, const QString& title)> messageBox;
    // Called with every dialog just before it is shown (tests drive and photograph it).
    std::function<void(QDialog&)> onDialogShown;

    void run();
    const SetupWizard& wizard() const { return wizard_; }

private:
    int exec(QDialog& dialog);
    void welcome();
    void destination();
    void confirmation();
    void copy();
    void abortConfirmation();
    void end();

    std::string setupDirectory_;
    QWidget* owner_;
    SetupWizard wizard_;
    std::unique_ptr<FileCopier> copier_;
    std::optional<QPoint> lastPosition_;
};

} // namespace setup
