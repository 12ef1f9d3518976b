// Dialog 144 "Windowing Presets", opened by "Windowing Presets...": the presets of one modality
// at a time, edited in a copy of the preset list that OK makes the list, over PresetsModel.
#pragma once

#include "viewer/browsers/presetsmodel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace tavion {

class CPresetsDlg : public QDialog {
public:
    // Edits a copy of `target`, which OK replaces.
    CPresetsDlg(std::vector<WindowPreset>& target, QWidget* parent = nullptr);
    ~CPresetsDlg() override;

    const PresetsModel& model() const { return model_; }
    void accept() override;

private:
    void showModel();

    std::vector<WindowPreset>& target_;
    PresetsModel model_;
    QLabel* units_;
    QListWidget* list_;
    QComboBox* modality_;
    QLineEdit* level_;
    QLineEdit* name_;
    QLineEdit* width_;
    bool showing_ = false;
};

// Command 32819: edits the process-wide preset list.
void runPresetsDialog();

} // namespace tavion
