/*
 * COptionsDlg shows OptionsModel's texts in three number fields, a JPEG quality spin box and two
 * log checkboxes. edits_ maps control numbers to line edits, so accept() can copy every text back
 * to the model by number, validate it, and either focus the failing field or close.
 * runOptionsDialog starts from the current settings and applies the model's values only on OK.
 */
#include "viewer/core/optionsdlg.h"

#include "platform/ui.h"
#include "viewer/core/viewerservices.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavion {

namespace {

// The quality text is held in the spin box's own line edit under 1094, while 1095 names the spin
// box itself.
constexpr int kQualityEdit = 1094;
constexpr int kQualitySpin = 1095;

QLabel* label(const QString& text, QWidget* buddy = nullptr) {
    auto* shown = new QLabel(text);
    if (buddy)
        shown->setBuddy(buddy);
    return shown;
}

QLineEdit* numberEdit(int control) {
    // At most six characters, right aligned, and wide enough for seven zeros plus a margin.
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("id%1").arg(control));
    edit->setMaxLength(6);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    return edit;
}

} // namespace

COptionsDlg::COptionsDlg(const AppSettings& current, QWidget* parent)
    : QDialog(parent), model_(current) {
    setObjectName(QStringLiteral("dialog151"));
    setWindowTitle(QStringLiteral("Options"));

    auto* zoom = new QGroupBox(QStringLiteral("Zoom"));
    auto* zoomGrid = new QGridLayout(zoom);
    auto* magnifier = new QGroupBox(QStringLiteral("Magnifier"));
    auto* magnifierGrid = new QGridLayout(magnifier);
    // One row per number: control, caption with its & shortcut, unit label, target grid and row.
    const struct {
        int control;
        QString caption;
        QString unit;
        QGridLayout* grid;
        int row;
    } numbers[] = {
        {1068, QStringLiteral("&Zoom factor :"), QStringLiteral("%"), zoomGrid, 0},
        {1090, QStringLiteral("Magnify &size :"), QStringLiteral("pixels"), magnifierGrid, 0},
        {1069, QStringLiteral("Magnify zoo&m :"), QStringLiteral("%"), magnifierGrid, 1},
    };
    for (const auto& number : numbers) {
        QLineEdit* field = numberEdit(number.control);
        field->setText(model_.text(number.control));
        // The caption's buddy is the field, so its & shortcut moves focus there.
        number.grid->addWidget(label(number.caption, field), number.row, 0);
        number.grid->addWidget(field, number.row, 1);
        number.grid->addWidget(label(number.unit), number.row, 2);
        // Stretch in an otherwise empty fourth column keeps the three columns packed to the left.
        number.grid->setColumnStretch(3, 1);
        // Registered so accept() can copy the text back by control number.
        edits_[number.control] = field;
    }

    auto* jpeg = new QGroupBox(QStringLiteral("JPEG compression"));
    auto* jpegGrid = new QGridLayout(jpeg);
    auto* quality = new QSpinBox;
    quality->setObjectName(QStringLiteral("id%1").arg(kQualitySpin));
    quality->setRange(1, 99);
    quality->setAlignment(Qt::AlignRight);
    // setValue clamps to 1 to 99, so a non-numeric stored text, which toInt turns into 0, shows as
    // 1.
    quality->setValue(model_.text(kQualityEdit).toInt());
    auto* qualityEdit = quality->findChild<QLineEdit*>();
    qualityEdit->setObjectName(QStringLiteral("id%1").arg(kQualityEdit));
    // Registering the spin box's inner line edit makes accept() pass the typed quality text
    // through the same validation as the other fields.
    edits_[kQualityEdit] = qualityEdit;
    jpegGrid->addWidget(label(QStringLiteral("&Quality :"), quality), 0, 0, Qt::AlignTop);
    jpegGrid->addWidget(quality, 0, 1, Qt::AlignTop);
    auto* qualityNote = label(QStringLiteral(
        "Integer between\n1 (worst quality, best compression)\nand 99 (best quality, worst compression)"));
    qualityNote->setWordWrap(false);
    jpegGrid->addWidget(qualityNote, 0, 2);
    jpegGrid->setColumnStretch(3, 1);

    auto* logs = new QGroupBox(QStringLiteral("Network diagnostics"));
    auto* logsLayout = new QVBoxLayout(logs);
    auto* flags = new QHBoxLayout;
    debug_ = new QCheckBox(QStringLiteral("&Debug"));
    debug_->setObjectName(QStringLiteral("id1080"));
    debug_->setChecked(model_.debug);
    verbose_ = new QCheckBox(QStringLiteral("&Verbose"));
    verbose_->setObjectName(QStringLiteral("id1079"));
    verbose_->setChecked(model_.verbose);
    flags->addWidget(debug_);
    flags->addWidget(verbose_);
    flags->addStretch(1);
    logsLayout->addLayout(flags);
    auto* logsNote =
        label(QStringLiteral("Logs are sent in the \"logfiles\" directory in the installation directory"));
    logsNote->setWordWrap(true);
    logsLayout->addWidget(logsNote);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("id2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsDlg::reject);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(zoom);
    top->addWidget(magnifier, 1);
    layout->addLayout(top);
    layout->addWidget(jpeg);
    layout->addWidget(logs);
    layout->addWidget(buttons);
    // The window takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void COptionsDlg::accept() {
    // All texts and both flags reach the model before validation, so the model checks the complete
    // entry.
    for (const auto& [control, field] : edits_)
        model_.setText(control, field->text());
    model_.debug = debug_->isChecked();
    model_.verbose = verbose_->isChecked();
    // Stops at the first failing field: shows its message, focuses and selects it, and keeps the
    // dialog open. For example, a zoom factor of "300" fails against 110 to 250.
    if (const auto problem = model_.validate()) {
        platform::ui().messageBox(problem->message, QStringLiteral("Tavion"),
                                  platform::Buttons::Ok, platform::Icon::Warning, this);
        // edit() uses at(), which holds because all four controls in fields() were registered in
        // edits_.
        QLineEdit* field = edit(problem->control);
        field->setFocus();
        field->selectAll();
        return;
    }
    QDialog::accept();
}

void runOptionsDialog() {
    // The dialog works on a copy of the settings, so Cancel changes nothing.
    COptionsDlg dialog(appSettings(), viewerMainWindow());
    if (dialog.exec() == QDialog::Accepted)
        applyOptions(dialog.model().accepted(appSettings()));
}

} // namespace tavion
