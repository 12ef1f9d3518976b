// The installer's dialogs, one per wizard state; each only shows texts and hands its buttons'
// answer back. Controls carry objectName "id<number>".
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace setup {

class ProgressBarWidget;
struct ConfirmationTexts;

// Control numbers shared by the dialogs and their tests.
enum ControlId : int {
    kIdAccept = 1,
    kIdCancel = 2,
    kIdDestinationEdit = 1000,
    kIdFrom = 1001,
    kIdTo = 1002,
    kIdProgress = 1003,
    kIdText = 1004,
    kIdDirectory = 1005,
    kIdTextAfter = 1006,
};

// A dialog with one or more lines of text and two buttons: accept (result Accepted) and
// cancel (Rejected); cancelText may be empty for a single button.
class MessageDialog : public QDialog {
public:
    MessageDialog(const QStringList& lines, const QString& acceptText, const QString& cancelText,
                  QWidget* parent = nullptr);
};

class DestinationDialog : public QDialog {
public:
    DestinationDialog(const QString& destination, QWidget* parent = nullptr);
    QString text() const;
    void selectAll();

private:
    QLineEdit* edit_;
};

class CopyDialog : public QDialog {
public:
    explicit CopyDialog(QWidget* parent = nullptr);
    void show(const QString& from, const QString& to, std::uint64_t copied, std::uint64_t total);
    QPushButton* abortButton() const { return abort_; }

private:
    QLabel* from_;
    QLabel* to_;
    ProgressBarWidget* progress_;
    QPushButton* abort_;
};

MessageDialog* confirmationDialog(const ConfirmationTexts& texts, QWidget* parent = nullptr);

} // namespace setup
