// Dialog 151, Options: a thin window over OptionsModel. OK with a value outside its range
// shows the range message and keeps the dialog open on that field.
#pragma once

#include "viewer/core/optionsmodel.h"

#include <QDialog>
#include <map>

class QCheckBox;
class QLineEdit;

namespace tavion {

class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    COptionsDlg(const AppSettings& current, QWidget* parent = nullptr);

    const OptionsModel& model() const { return model_; }
    void accept() override;

private:
    QLineEdit* edit(int control) const { return edits_.at(control); }

    OptionsModel model_;
    std::map<int, QLineEdit*> edits_;
    QCheckBox* debug_;
    QCheckBox* verbose_;
};

// Shows the dialog over the main window; on OK the values are applied (applyOptions).
void runOptionsDialog();

} // namespace tavion
