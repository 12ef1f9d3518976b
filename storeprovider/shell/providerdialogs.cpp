/*
 * Holds the options as the dialogs edit them, with the numbers kept as text, and converts between
 * that form and the stored settings record. OptionsDialog edits the connection and log options and
 * opens DebugOptionsDialog for the debug flags and log file. The debug dialog works on a copy that
 * is taken over only on OK. OptionsDialog's OK collects the fields and keeps the dialog open while
 * rejection() finds a problem.
 */
#include "providerdialogs.h"

#include "platform/ui.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace nimbre {
namespace {

constexpr int kMinAssociations = 1;
constexpr int kMaxAssociations = 10;

// Trims surrounding whitespace, then requires a whole integer: " 104 " gives 104, while "10.5" or
// "" gives nullopt.
std::optional<int> integerOf(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Sets the object name to "id" followed by the number, so 1000 becomes "id1000".
template <class Widget> Widget* named(Widget* widget, int id) {
    widget->setObjectName(QString("id%1").arg(id));
    return widget;
}

// OK and Cancel are named id1 and id2. Because the connection calls the virtual accept(), the
// dialogs' own accept() overrides run their checks on OK.
QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("id1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("id2");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

// Numbers become decimal text, so a stored port of 104 shows as "104".
ProviderOptions ProviderOptions::from(const ProviderSettings& s) {
    ProviderOptions o;
    o.port = QString::number(s.PortNumber);
    o.aeTitle = QString::fromStdString(s.AETitle);
    o.directory = QString::fromStdString(s.DestinationDirectory);
    o.maxAssociations = QString::number(s.MaxNbAss);
    o.verbose = s.Verbose;
    o.debug = s.Debug;
    o.dimseDebug = s.DimseDebug;
    o.dulDebug = s.DulDebug;
    o.logFile = QString::fromStdString(s.LogFile);
    return o;
}

// The port must be an integer, and the association count an integer from 1 to 10. The first
// failure decides the message: port "abc" is refused before anything else, and port "104" with
// "11" associations gets the 1-to-10 message.
std::optional<QString> ProviderOptions::rejection() const {
    if (!integerOf(port))
        return QString("Please enter an integer.");
    const std::optional<int> max = integerOf(maxAssociations);
    if (!max || *max < kMinAssociations || *max > kMaxAssociations)
        return QString("Please enter an integer between %1 and %2.")
            .arg(kMinAssociations)
            .arg(kMaxAssociations);
    return std::nullopt;
}

void ProviderOptions::storeIn(ProviderSettings& s) const {
    // Numeric text that does not parse leaves the stored number unchanged.
    s.PortNumber = integerOf(port).value_or(s.PortNumber);
    s.MaxNbAss = integerOf(maxAssociations).value_or(s.MaxNbAss);
    s.DestinationDirectory = directory.toStdString();
    s.AETitle = aeTitle.toStdString();
    s.Verbose = verbose;
    s.Debug = debug;
    s.DimseDebug = dimseDebug;
    s.DulDebug = dulDebug;
    s.LogFile = logFile.toStdString();
}

DebugOptionsDialog::DebugOptionsDialog(ProviderOptions& options, QWidget* parent)
    : QDialog(parent), options_(options) {
    setObjectName("id110");
    setWindowTitle("Debug options");
    debug_ = named(new QCheckBox("Log debug to file"), 1007);
    dimse_ = named(new QCheckBox("DIMSE Level"), 1008);
    dul_ = named(new QCheckBox("DUL Level"), 1009);
    logFile_ = named(new QLineEdit(options.logFile), 1010);
    debug_->setChecked(options.debug);
    dimse_->setChecked(options.dimseDebug);
    dul_->setChecked(options.dulDebug);

    auto* group = new QGroupBox(" Debugging ");
    auto* inner = new QVBoxLayout(group);
    for (QWidget* w : std::initializer_list<QWidget*>{debug_, dimse_, dul_, logFile_})
        inner->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(okCancel(this));
    // Clicking the debug box enables or disables the DIMSE, DUL and log-file fields. The call
    // after it sets their starting state from the loaded flag.
    connect(debug_, &QCheckBox::clicked, this, &DebugOptionsDialog::enableDetails);
    enableDetails();
}

void DebugOptionsDialog::enableDetails() {
    const bool on = debug_->isChecked();
    dimse_->setEnabled(on);
    dul_->setEnabled(on);
    logFile_->setEnabled(on);
}

// Copies every debug field into the options given to the constructor, disabled ones included, then
// closes.
void DebugOptionsDialog::accept() {
    options_.debug = debug_->isChecked();
    options_.dimseDebug = dimse_->isChecked();
    options_.dulDebug = dul_->isChecked();
    options_.logFile = logFile_->text();
    QDialog::accept();
}

OptionsDialog::OptionsDialog(const ProviderOptions& options, bool directoryLocked, QWidget* parent)
    : QDialog(parent), options_(options) {
    setObjectName("id106");
    setWindowTitle("Nimbre32 Parameters");
    port_ = named(new QLineEdit(options.port), 1000);
    aeTitle_ = named(new QLineEdit(options.aeTitle), 1002);
    directory_ = named(new QLineEdit(options.directory), 1001);
    // Makes the field about 36 average characters wide.
    directory_->setMinimumWidth(directory_->fontMetrics().averageCharWidth() * 36);
    auto* browse = named(new QPushButton("..."), 1006);
    // The field 1013 and its spin 1014 are one widget here.
    maxAssociations_ = named(new QSpinBox, 1013);
    maxAssociations_->setRange(kMinAssociations, kMaxAssociations);
    // Text that is not a number gives 0, which the spin box's range raises to 1; a value above 10
    // is lowered to 10.
    maxAssociations_->setValue(options.maxAssociations.toInt());
    verbose_ = named(new QCheckBox("Log all events (they will appear in the log window)"), 1004);
    verbose_->setChecked(options.verbose);
    auto* more = named(new QPushButton(">>"), 1011);
    // With the directory locked, neither the field nor its browse button can change it.
    directory_->setEnabled(!directoryLocked);
    browse->setEnabled(!directoryLocked);

    auto* connection = new QGroupBox(" Connection Parameters ");
    auto* form = new QFormLayout(connection);
    form->addRow("TCP/IP Port Number :", port_);
    form->addRow("AE Title :", aeTitle_);
    auto* directoryRow = new QHBoxLayout;
    directoryRow->addWidget(directory_);
    directoryRow->addWidget(browse);
    form->addRow("Images Directory :", directoryRow);
    form->addRow("Maximum number of simultaneous associations accepted :", maxAssociations_);
    auto* logs = new QGroupBox(" Logs and Debug ");
    auto* logsRow = new QHBoxLayout(logs);
    logsRow->addWidget(verbose_);
    logsRow->addWidget(more);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(connection);
    layout->addWidget(logs);
    layout->addWidget(okCancel(this));

    connect(browse, &QPushButton::clicked, this, &OptionsDialog::chooseDirectory);
    connect(more, &QPushButton::clicked, this, &OptionsDialog::openDebugOptions);
}

void OptionsDialog::chooseDirectory() {
    const QString chosen =
        platform::ui().askDirectory("Select Directory", directory_->text(), this);
    // An empty answer keeps the current text.
    if (!chosen.isEmpty())
        directory_->setText(chosen);
}

void OptionsDialog::openDebugOptions() {
    // The debug dialog writes straight into what it is given, so it gets a copy. options_ takes
    // that copy over only on OK, so Cancel loses nothing.
    ProviderOptions kept = options_;
    DebugOptionsDialog dialog(kept, this);
    if (dialog.exec() == QDialog::Accepted)
        options_ = kept;
}

// Reads only this dialog's own fields; the debug fields are already in options_ from
// openDebugOptions.
void OptionsDialog::collect() {
    options_.port = port_->text();
    options_.aeTitle = aeTitle_->text();
    options_.directory = directory_->text();
    options_.maxAssociations = maxAssociations_->cleanText();
    options_.verbose = verbose_->isChecked();
}

void OptionsDialog::accept() {
    collect();
    // When there is a problem, a warning is shown and the dialog stays open with what was typed.
    if (std::optional<QString> problem = options_.rejection()) {
        platform::ui().messageBox(*problem, "Nimbre32", platform::Buttons::Ok,
                                  platform::Icon::Warning, this);
        return;
    }
    QDialog::accept();
}

} // namespace nimbre
