/*
 * Builds the installer's Qt dialogs: a message dialog of text lines with one or two buttons, the
 * destination dialog with its line edit, and the copy dialog with source and target labels, a
 * progress bar and an Abort button. Each widget that others look up is named "id" plus a number
 * through idName, which is how the tests find labels and buttons. confirmationDialog turns the
 * wizard's ConfirmationTexts into a three-line message dialog.
 */
#include "setup/wizarddialogs.h"

#include "setup/progressbarwidget.h"
#include "setup/setuptexts.h"
#include "setup/setupwizard.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace setup {
namespace {

QString idName(int id) { return QStringLiteral("id%1").arg(id); }

// The accept button is the default, so Enter accepts; the box's accepted and rejected signals
// close the dialog through accept and reject, ending exec with that result.
QDialogButtonBox* buttons(QDialog* dialog, const QString& acceptText, const QString& cancelText) {
    auto* box = new QDialogButtonBox(dialog);
    auto* accept = box->addButton(acceptText, QDialogButtonBox::AcceptRole);
    accept->setObjectName(idName(kIdAccept));
    accept->setDefault(true);
    // An empty cancelText gives a dialog with only the accept button.
    if (!cancelText.isEmpty())
        box->addButton(cancelText, QDialogButtonBox::RejectRole)->setObjectName(idName(kIdCancel));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace

MessageDialog::MessageDialog(const QStringList& lines, const QString& acceptText,
                             const QString& cancelText, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tavion Setup"));
    auto* layout = new QVBoxLayout(this);
    // Each text line gets its own label named kIdText + i: the first is kIdText, the second
    // kIdText + 1, and so on.
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = new QLabel(lines[i], this);
        label->setObjectName(idName(kIdText + i));
        layout->addWidget(label);
    }
    layout->addWidget(buttons(this, acceptText, cancelText));
}

DestinationDialog::DestinationDialog(const QString& destination, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tavion Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QString::fromUtf8(text::kDestination), this);
    label->setObjectName(idName(kIdText));
    layout->addWidget(label);
    // The edit starts with the destination passed in, so the user sees it as the offered path.
    edit_ = new QLineEdit(destination, this);
    edit_->setObjectName(idName(kIdDestinationEdit));
    // A minimum width of 360 px leaves room for a long path.
    edit_->setMinimumWidth(360);
    layout->addWidget(edit_);
    layout->addWidget(buttons(this, QStringLiteral("OK"), QStringLiteral("Abort")));
}

QString DestinationDialog::text() const { return edit_->text(); }

void DestinationDialog::selectAll() {
    // Focus comes first so the selection shows and typing replaces the whole path.
    edit_->setFocus();
    edit_->selectAll();
}

CopyDialog::CopyDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tavion Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString::fromUtf8(text::kCopying), this);
    title->setObjectName(idName(kIdText));
    layout->addWidget(title);
    auto* fields = new QFormLayout;
    from_ = new QLabel(this);
    from_->setObjectName(idName(kIdFrom));
    to_ = new QLabel(this);
    to_->setObjectName(idName(kIdTo));
    fields->addRow(QStringLiteral("From:"), from_);
    fields->addRow(QStringLiteral("To:"), to_);
    layout->addLayout(fields);
    progress_ = new ProgressBarWidget(this);
    progress_->setObjectName(idName(kIdProgress));
    layout->addWidget(progress_);
    auto* box = new QDialogButtonBox(this);
    // The Abort button gets the kIdCancel name like the other dialogs' cancel buttons, so the same
    // lookup reaches it.
    abort_ = box->addButton(QStringLiteral("Abort"), QDialogButtonBox::RejectRole);
    abort_->setObjectName(idName(kIdCancel));
    layout->addWidget(box);
}

// Only the From and To labels and the progress bar are updated; nothing here makes the dialog
// visible.
void CopyDialog::show(const QString& from, const QString& to, std::uint64_t copied,
                      std::uint64_t total) {
    from_->setText(from);
    to_->setText(to);
    progress_->setProgress(copied, total);
}

// The dialog is made with new and parented to parent, which deletes it along with itself when
// parent is not null; its cancel button carries the kCorrect text.
MessageDialog* confirmationDialog(const ConfirmationTexts& texts, QWidget* parent) {
    return new MessageDialog({QString::fromStdString(texts.before),
                              QString::fromStdString(texts.directory),
                              QString::fromStdString(texts.after)},
                             QString::fromStdString(texts.acceptButton),
                             QString::fromUtf8(text::kCorrect), parent);
}

} // namespace setup
