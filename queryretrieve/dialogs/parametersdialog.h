// Dialog 129 "Query & Retrieve Parameters": the window over ParametersModel, its controls
// named "id<number>".
#pragma once

#include "queryretrieve/dialogs/parametersmodel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace fendra::dialogs {

class ParametersDialog : public QDialog {
public:
    ParametersDialog(const FilterParameters& values, QWidget* parent = nullptr);
    // The values as OK takes them.
    FilterParameters values() const;

private:
    void showModel();
    void takeEdits();

    ParametersModel model_;
    QLineEdit* name_;
    QLineEdit* birthDate_;
    QLineEdit* patientId_;
    QComboBox* sex_;
    QComboBox* date_;
    QLineEdit* description_;
    QLineEdit* studyId_;
    QRadioButton* patientRoot_;
    QRadioButton* studyRoot_;
    QLabel* encodedDate_;
};

} // namespace fendra::dialogs
