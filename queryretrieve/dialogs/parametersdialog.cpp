/*
 * Builds the filter dialog over a ParametersModel: the widgets show the model's state, user
 * choices go to the model, and showModel then copies the model back into the widgets. The model is
 * created from the given values and the current time, and a date-preset choice also passes the
 * current time. Free-text fields are copied into the model only when OK is pressed, by takeEdits.
 * values() returns model_.accepted().
 */
#include "queryretrieve/dialogs/parametersdialog.h"

#include "queryretrieve/dialogs/qnrstrings.h"
#include "queryretrieve/engine/studydatepreset.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <ctime>

namespace fendra::dialogs {

namespace {

// Sets an object name of the form "id<number>", e.g. 1000 gives "id1000", and returns the same
// widget so it can be assigned in one line.
template <typename Widget> Widget* named(Widget* widget, int id) {
    widget->setObjectName(QStringLiteral("id%1").arg(id));
    return widget;
}

} // namespace

ParametersDialog::ParametersDialog(const FilterParameters& values, QWidget* parent)
    : QDialog(parent), model_(values, std::time(nullptr)) {
    setObjectName("id129");
    setWindowTitle(dialogText("Query & Retrieve Parameters"));
    name_ = named(new QLineEdit(values.patientName), 1000);
    birthDate_ = named(new QLineEdit(values.patientBirthDate), 1002);
    patientId_ = named(new QLineEdit(values.patientId), 1003);
    sex_ = named(new QComboBox, 1008);
    for (const char* row : ParametersModel::kSexRows)
        sex_->addItem(dialogText(row));
    date_ = named(new QComboBox, 1012);
    for (int row = 0; row < engine::kStudyDatePresetCount; ++row)
        date_->addItem(dialogText(engine::studyDatePresetText(row)));
    description_ = named(new QLineEdit(values.studyDescription), 1005);
    studyId_ = named(new QLineEdit(values.studyId), 1009);
    patientRoot_ = named(new QRadioButton(dialogText("Patient Root")), 1006);
    studyRoot_ = named(new QRadioButton(dialogText("Study Root")), 1007);
    encodedDate_ = named(new QLabel, 1004);
    // Never shown, but showModel still keeps its text equal to the model's encoded date.
    encodedDate_->hide();

    auto* patientGroup = new QGroupBox(dialogText(" Patient Filters "));
    auto* patientForm = new QFormLayout(patientGroup);
    patientForm->addRow(dialogText("Name"), name_);
    patientForm->addRow(dialogText("Birth Date"), birthDate_);
    patientForm->addRow(dialogText("Patient ID"), patientId_);
    patientForm->addRow(dialogText("Sex"), sex_);
    auto* studyGroup = new QGroupBox(dialogText(" Study Filters "));
    auto* studyForm = new QFormLayout(studyGroup);
    studyForm->addRow(dialogText("Date"), date_);
    studyForm->addRow(dialogText("Description"), description_);
    studyForm->addRow(dialogText("Study ID"), studyId_);
    auto* modelGroup = new QGroupBox(dialogText(" Query model "));
    auto* modelLayout = new QHBoxLayout(modelGroup);
    modelLayout->addWidget(patientRoot_);
    modelLayout->addWidget(studyRoot_);
    auto* note = new QLabel(dialogText("Select here your filtering parameters and your Query "
                                       "Model.\n\nPlease note that patient filters are available "
                                       "only in Patient Root Model."));
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("id1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("id2");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(patientGroup);
    layout->addWidget(studyGroup);
    layout->addWidget(modelGroup);
    layout->addWidget(note);
    layout->addWidget(encodedDate_);
    layout->addWidget(buttons);

    // The model is updated first; showModel then checks the matching button and enables or
    // disables the patient fields as patientFieldsEnabled says.
    connect(patientRoot_, &QRadioButton::clicked, this, [this] {
        model_.setPatientRoot(true);
        showModel();
    });
    connect(studyRoot_, &QRadioButton::clicked, this, [this] {
        model_.setPatientRoot(false);
        showModel();
    });
    // activated fires only on a user's choice, not on setCurrentIndex from showModel, so these
    // handlers do not trigger each other.
    connect(sex_, &QComboBox::activated, this, [this](int row) { model_.setSexRow(row); });
    // The preset is applied with the time of the choice, not the time the dialog opened; showModel
    // then shows the resulting rows and encoded date.
    connect(date_, &QComboBox::activated, this, [this](int row) {
        model_.setDateRow(row, std::time(nullptr));
        showModel();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Text fields are read only here, before accept, so values() after a successful exec
        // includes them.
        takeEdits();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showModel();
}

void ParametersDialog::showModel() {
    (model_.patientRoot() ? patientRoot_ : studyRoot_)->setChecked(true);
    for (QWidget* field : {static_cast<QWidget*>(name_), static_cast<QWidget*>(birthDate_),
                           static_cast<QWidget*>(patientId_), static_cast<QWidget*>(sex_)})
        field->setEnabled(model_.patientFieldsEnabled());
    // The combo rows are taken from the model rather than left as the user set them.
    sex_->setCurrentIndex(model_.sexRow());
    date_->setCurrentIndex(model_.dateRow());
    encodedDate_->setText(model_.encodedDate());
}

void ParametersDialog::takeEdits() {
    // edits() is a reference into the model, so these assignments change the model directly; sex
    // and date are not read here because their handlers already set the model.
    FilterParameters& edits = model_.edits();
    edits.patientName = name_->text();
    edits.patientBirthDate = birthDate_->text();
    edits.patientId = patientId_->text();
    edits.studyDescription = description_->text();
    edits.studyId = studyId_->text();
}

FilterParameters ParametersDialog::values() const {
    return model_.accepted();
}

} // namespace fendra::dialogs
