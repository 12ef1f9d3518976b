// The options dialog 106 "Nimbre32 Parameters" and the debug options dialog 110 "Debug
// options", over `ProviderOptions`: what the dialogs edit, taken from and given back to the
// settings record. Controls are named "id<number>".
#pragma once

#include "providersettings.h"

#include <QDialog>
#include <QString>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace nimbre {

struct ProviderOptions {
    QString port;
    QString aeTitle;
    QString directory;
    QString maxAssociations;
    bool verbose = true;
    // Kept for the debug dialog.
    bool debug = false;
    bool dimseDebug = false;
    bool dulDebug = false;
    QString logFile;

    static ProviderOptions from(const ProviderSettings& settings);
    // The platform's standard message for the first field that is not acceptable, none when
    // every field is.
    std::optional<QString> rejection() const;
    // Stores the fields in `settings`; only after rejection() found nothing.
    void storeIn(ProviderSettings& settings) const;
};

class DebugOptionsDialog : public QDialog {
    Q_OBJECT
public:
    DebugOptionsDialog(ProviderOptions& options, QWidget* parent = nullptr);
    void accept() override;

private:
    void enableDetails();

    ProviderOptions& options_;
    QCheckBox* debug_;
    QCheckBox* dimse_;
    QCheckBox* dul_;
    QLineEdit* logFile_;
};

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(const ProviderOptions& options, bool directoryLocked, QWidget* parent = nullptr);
    // The values as confirmed with OK.
    const ProviderOptions& options() const { return options_; }
    void accept() override;

private:
    void chooseDirectory();
    void openDebugOptions();
    void collect();

    ProviderOptions options_;
    QLineEdit* port_;
    QLineEdit* aeTitle_;
    QLineEdit* directory_;
    QSpinBox* maxAssociations_;
    QCheckBox* verbose_;
};

} // namespace nimbre
