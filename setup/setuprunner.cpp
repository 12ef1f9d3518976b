/*
 * Drives the installer's wizard: run asks the wizard for its state and opens the matching dialog,
 * whose answer calls back into the wizard to move it on, until the state is Ended. exec places
 * each dialog where the previous one was left and remembers where this one ends. The copy step
 * works differently: its dialog is shown without a loop of its own while FileCopier runs on this
 * thread, kept responsive through the progress callback. The copier object survives an abort, so a
 * resumed copy continues.
 */
#include "setup/setuprunner.h"

#include "setup/setuptexts.h"
#include "setup/shortcuts.h"
#include "setup/wizarddialogs.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace setup {

SetupRunner::SetupRunner(std::string setupDirectory, std::string destination, QWidget* owner)
    : setupDirectory_(std::move(setupDirectory)), owner_(owner), wizard_(std::move(destination)) {
    // The default report is a warning box over the owner window; messageBox is a public member and
    // can be replaced.
    messageBox = [this](const QString& text, const QString& title) {
        QMessageBox::warning(owner_, title, text);
    };
}

// Every dialog opens where the user left the one before.
int SetupRunner::exec(QDialog& dialog) {
    if (lastPosition_)
        dialog.move(*lastPosition_);
    // Queued, so the hook runs only once exec has started the dialog's own event loop and the
    // dialog is shown.
    if (onDialogShown)
        QMetaObject::invokeMethod(&dialog, [this, &dialog] { onDialogShown(dialog); },
                                  Qt::QueuedConnection);
    int result = dialog.exec();
    lastPosition_ = dialog.pos();
    return result;
}

void SetupRunner::run() {
    while (wizard_.state() != WizardState::Ended) {
        switch (wizard_.state()) {
        case WizardState::Welcome: welcome(); break;
        case WizardState::Destination: destination(); break;
        case WizardState::Confirmation: confirmation(); break;
        case WizardState::Copy: copy(); break;
        case WizardState::AbortConfirmation: abortConfirmation(); break;
        case WizardState::Complete:
        case WizardState::Error:
        case WizardState::Failure: end(); break;
        case WizardState::Ended: break;
        }
    }
}

void SetupRunner::welcome() {
    MessageDialog dialog({QString::fromUtf8(text::kWelcome)}, QStringLiteral("Setup"),
                         QStringLiteral("Abort"), owner_);
    dialog.setObjectName(QStringLiteral("idWelcome"));
    if (exec(dialog) == QDialog::Accepted)
        wizard_.startSetup();
    else
        wizard_.abort();
}

void SetupRunner::destination() {
    DestinationDialog dialog(QString::fromStdString(wizard_.destination()), owner_);
    dialog.setObjectName(QStringLiteral("idDestination"));
    // A refused destination keeps the dialog open with the whole field selected.
    while (true) {
        if (exec(dialog) != QDialog::Accepted) {
            wizard_.abort();
            return;
        }
        // An empty string means the wizard took the destination.
        std::string error = wizard_.acceptDestination(dialog.text().toStdString());
        if (error.empty())
            return;
        messageBox(QString::fromStdString(error), QString::fromUtf8(text::kSetupError));
        dialog.selectAll();
    }
}

void SetupRunner::confirmation() {
    std::unique_ptr<MessageDialog> dialog(confirmationDialog(wizard_.confirmationTexts(), owner_));
    dialog->setObjectName(QStringLiteral("idConfirmation"));
    if (exec(*dialog) != QDialog::Accepted) {
        // Declining the confirmation hands the choice back to the wizard instead of ending setup.
        wizard_.correct();
        return;
    }
    std::string error = wizard_.confirm();
    if (!error.empty())
        messageBox(QString::fromStdString(error), QString::fromUtf8(text::kSetupError));
}

void SetupRunner::copy() {
    // Created once and kept across an abort, so a resumed copy restarts only the interrupted file.
    if (!copier_)
        copier_ = std::make_unique<FileCopier>(setupDirectory_, wizard_.destination());
    CopyDialog dialog(owner_);
    dialog.setObjectName(QStringLiteral("idCopy"));
    if (lastPosition_)
        dialog.move(*lastPosition_);
    QObject::connect(dialog.abortButton(), &QPushButton::clicked, &dialog,
                     [this] { copier_->requestAbort(); });
    dialog.setModal(true);
    // Shown without exec: the copy loop below runs on this thread, and the modal flag keeps other
    // windows from taking input meanwhile.
    dialog.QDialog::show();
    if (onDialogShown)
        onDialogShown(dialog);
    copier_->onProgress = [&] {
        dialog.show(QString::fromStdString(copier_->fromPath()),
                    QString::fromStdString(copier_->toPath()), copier_->copiedBytes(),
                    copier_->totalBytes());
        // Handles pending events for at most 1 ms per block, enough for an Abort click to reach
        // requestAbort and for the dialog to repaint.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    FileCopier::Outcome outcome = copier_->run();
    // Cleared before the dialog goes out of scope, since the callback holds a reference to it.
    copier_->onProgress = nullptr;
    lastPosition_ = dialog.pos();
    dialog.hide();
    switch (outcome) {
    case FileCopier::Outcome::Copied: {
        auto report = [this](const std::string& message) {
            messageBox(QString::fromStdString(message), QString::fromUtf8(text::kSetupError));
        };
        // createShortcuts gets report for its own messages; when it returns false, the general
        // failure text follows.
        bool created = createShortcuts(wizard_.destination(), report);
        if (!created)
            messageBox(QString::fromUtf8(text::kFailure), QString::fromUtf8(text::kSetupError));
        wizard_.copied(created);
        break;
    }
    case FileCopier::Outcome::Aborted:
        wizard_.copyAborted();
        break;
    case FileCopier::Outcome::Failed:
        messageBox(QString::fromStdString(copier_->errorMessage()),
                   QString::fromUtf8(text::kSetupError));
        wizard_.copyFailed();
        break;
    }
}

void SetupRunner::abortConfirmation() {
    MessageDialog dialog({QString::fromUtf8(text::kAbortQuestion),
                          QString::fromUtf8(text::kAbortAsked)},
                         QStringLiteral("Resume"), QStringLiteral("Abort"), owner_);
    dialog.setObjectName(QStringLiteral("idAbortConfirmation"));
    if (exec(dialog) == QDialog::Accepted)
        wizard_.resume();
    else
        wizard_.confirmAbort();
}

void SetupRunner::end() {
    QStringList lines;
    QString name;
    switch (wizard_.state()) {
    case WizardState::Complete:
        lines = {QString::fromUtf8(text::kComplete)};
        name = QStringLiteral("idComplete");
        break;
    default:
        lines = {QString::fromUtf8(text::kNotComplete), QString::fromUtf8(text::kCorrectAndRetry)};
        name = wizard_.state() == WizardState::Failure ? QStringLiteral("idFailure")
                                                       : QStringLiteral("idError");
        break;
    }
    // The empty QString stands where the other dialogs pass a second button text.
    MessageDialog dialog(lines, QString::fromUtf8(text::kBye), QString(), owner_);
    dialog.setObjectName(name);
    exec(dialog);
    // The loop in run ends only when the wizard reports Ended.
    wizard_.bye();
}

} // namespace setup
