// Dialog 150 "Dicom Parameters", opened by "Dicom Peers...": the registered peers, their
// details, the own AE title and the Add, Update, Remove and Test actions, over
// DicomParamsModel. Changes reach the profile only with OK.
#pragma once

#include "viewer/browsers/dicomparamsmodel.h"
#include "viewer/browsers/peerecho.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tavion {

class CDicomParamsDlg : public QDialog {
public:
    explicit CDicomParamsDlg(QWidget* parent = nullptr);
    ~CDicomParamsDlg() override;

    const DicomParamsModel& model() const { return model_; }
    // Runs the peer edit dialog (145) on the given fields; the checked fields on OK. Tests may
    // replace it.
    std::function<std::optional<PeerFields>(const PeerFields&)> editPeer;

    void accept() override;
    void reject() override;

private:
    void showModel();
    void onAdd();
    void onUpdate();
    void onRemove();
    void onTest();

    DicomParamsModel model_;
    PeerEcho echo_;
    QListWidget* list_;
    QLabel* shownName_;
    QLabel* shownHost_;
    QLabel* shownPort_;
    QLabel* shownTitle_;
    QLineEdit* ownTitle_;
    bool showing_ = false;
};

// Command 32812: runs the dialog modally over the viewer's profile.
void runDicomPeersDialog();

} // namespace tavion
