// CSecCaptureDlg (dialog 147): the thin window over SecCaptureModel, with the preview of the
// first picture.
#pragma once

#include "viewer/browsers/seccapturemodel.h"

#include <QDialog>
#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tavion {

// Frame 1062: the picture fitted into the frame's inner rectangle (2 pixels in), keeping its
// proportions, on black; only black when there is no picture.
class SecCapturePreview : public QFrame {
public:
    explicit SecCapturePreview(void* picture, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void* picture_;
};

class CSecCaptureDlg : public QDialog {
public:
    // The model's values as they are now; OK writes them to `profile`.
    CSecCaptureDlg(SecCaptureModel& model, platform::Profile& profile, QWidget* parent = nullptr);

    void accept() override;

private:
    void showFields();
    // The controls' contents into the model; false (with the platform's message) when an
    // integer field holds no integer.
    bool takeFields();
    void chooseFile();

    SecCaptureModel& model_;
    platform::Profile& profile_;
    QCheckBox* male_;
    QLabel* lastExport_;
    QLineEdit* modality_;
    QLineEdit* birthDate_;
    QLineEdit* patientId_;
    QLineEdit* imageNumber_;
    QLineEdit* seriesNumber_;
    QLineEdit* patientName_;
    QLineEdit* studyUid_;
    QCheckBox* forceMono_;
    QLineEdit* fileName_;
    QCheckBox* compress_;
};

// Runs the dialog modally over `model`, owned by the main window, writing to the viewer's
// profile; true on OK.
bool runSecCaptureDialog(SecCaptureModel& model);

} // namespace tavion
