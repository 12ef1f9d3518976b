// The subimage dialogs: Subimage Parameters (136, the six process-wide values) and Dicom
// Builder (137, the identification of an export; empty each time).
#pragma once

#include "viewer/core/subimagecommands.h"
#include "viewer/core/subimageselection.h"

#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace tavion {

class CSubimageParamsDlg : public QDialog {
public:
    explicit CSubimageParamsDlg(const SubimageParams& params, QWidget* parent = nullptr);
    // The values typed; valid once the dialog was accepted.
    SubimageParams params() const { return params_; }

    void accept() override;

private:
    SubimageParams params_;
    std::array<QLineEdit*, 6> fields_{};
};

class CDicomBuilderDlg : public QDialog {
public:
    explicit CDicomBuilderDlg(QWidget* parent = nullptr);
    DicomBuilderFields fields() const;

private:
    QLineEdit* patientName_;
    QCheckBox* male_;
    QLineEdit* patientId_;
    QLineEdit* birthDate_;
    QLineEdit* studyUid_;
    QLineEdit* seriesUid_;
    QLineEdit* uidRoot_;
    QLineEdit* destination_;
};

// Shows dialog 136 over the main window; on OK stores the values in `params` (true).
bool runSubimageParamsDialog(SubimageParams& params);
// Shows dialog 137; nothing on Cancel.
std::optional<DicomBuilderFields> runDicomBuilderDialog();

} // namespace tavion
