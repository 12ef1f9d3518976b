/*
 * Builds the two subimage dialogs in code and runs them modally over the viewer's main window. The
 * parameters dialog starts its six fields from the values passed in. On OK it closes only once
 * every field parses as an integer, and runSubimageParamsDialog copies the result back only when
 * the dialog was accepted. The builder dialog starts empty, and fields() reads the widgets as they
 * stand, so runDicomBuilderDialog reads them after exec returns and before the dialog goes out of
 * scope.
 */
#include "viewer/core/subimagedialogs.h"

#include "viewer/browsers/dialogfields.h"
#include "viewer/core/viewerservices.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavion {

namespace {

// The number becomes the object name, so 1008 gives "id1008".
QLineEdit* addField(QFormLayout* form, int id, const char* label, const QString& text = {}) {
    auto* field = new QLineEdit(text);
    field->setObjectName(QStringLiteral("id%1").arg(id));
    form->addRow(QString::fromLatin1(label), field);
    return field;
}

// OK and Cancel are named "id1" and "id2" and are wired to the dialog's accept and reject slots.
// Because accept is virtual, OK reaches CSubimageParamsDlg::accept's override.
QDialogButtonBox* addButtons(QDialog* dialog, QVBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("id2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

} // namespace

CSubimageParamsDlg::CSubimageParamsDlg(const SubimageParams& params, QWidget* parent)
    : QDialog(parent), params_(params) {
    setObjectName(QStringLiteral("dialog136"));
    setWindowTitle(QStringLiteral("Subimage selection parameters"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // These six fields must stay in the order of SubimageParams' members, because accept copies
    // values[0] to values[5] into them by position.
    fields_ = {addField(form, 1008, "Search rectangle dimension :", QString::number(params.searchSize)),
               addField(form, 1009, "Threshold :", QString::number(params.threshold)),
               addField(form, 1010, "Subimage width :", QString::number(params.width)),
               addField(form, 1011, "Subimage height :", QString::number(params.height)),
               addField(form, 1012, "Offset X :", QString::number(params.offsetX)),
               addField(form, 1013, "Offset Y :", QString::number(params.offsetY))};
    addButtons(this, layout);
}

// Checks the fields in order and stops at the first that is not an integer, focusing and selecting
// it and leaving the dialog open. params_ is replaced only when all six parse, so a failed attempt
// keeps the previous values.
void CSubimageParamsDlg::accept() {
    std::array<int, 6> values{};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::optional<int> value = integerFieldValue(fields_[i]->text());
        if (!value) {
            showViewerMessage(QString::fromLatin1(kTextEnterInteger));
            fields_[i]->setFocus();
            fields_[i]->selectAll();
            return;
        }
        values[i] = *value;
    }
    params_ = {values[0], values[1], values[2], values[3], values[4], values[5]};
    QDialog::accept();
}

CDicomBuilderDlg::CDicomBuilderDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dialog137"));
    setWindowTitle(QStringLiteral("Dicom Builder"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    patientName_ = addField(form, 1011, "Patient's Name :");
    male_ = new QCheckBox(QStringLiteral("Male"));
    male_->setObjectName(QStringLiteral("id1014"));
    form->addRow(QString(), male_);
    patientId_ = addField(form, 1012, "Patient's ID :");
    birthDate_ = addField(form, 1013, "Patients Birthdate :");
    studyUid_ = addField(form, 1015, "Study Instance UID :");
    seriesUid_ = addField(form, 1016, "Series Instance UID :");
    uidRoot_ = addField(form, 1017, "Image Instance UID Root :");
    destination_ = addField(form, 1018, "Destination file :");
    destination_->setMinimumWidth(320);
    addButtons(this, layout);
}

DicomBuilderFields CDicomBuilderDlg::fields() const {
    return {patientName_->text(), male_->isChecked(), patientId_->text(),  birthDate_->text(),
            studyUid_->text(),    seriesUid_->text(), uidRoot_->text(), destination_->text()};
}

bool runSubimageParamsDialog(SubimageParams& params) {
    CSubimageParamsDlg dialog(params, viewerMainWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    params = dialog.params();
    return true;
}

std::optional<DicomBuilderFields> runDicomBuilderDialog() {
    CDicomBuilderDlg dialog(viewerMainWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.fields();
}

} // namespace tavion
