// Dialog 146 "Dicom Store ": the destination peer and the anonymisation of what is sent, over
// DicomStoreModel.
//
// How to call it (the document's quick store, the browsers' store batch):
//     const auto choice = runDicomStoreDialog(ownTitle);   // ownTitle: "MyAETitle"
//     if (!choice) return;                                 // Cancel
//     for each file, on a worker thread:
//         switch (storeFile(*choice, path)) { ... }        // storefile.h
// storeFile makes the anonymised copy when choice->anonymize is set and sends nothing for a
// file whose copy cannot be made; callers that send by themselves use anonymizeFile with
// choice->newId, choice->newName, choice->darkenRect() and must check its result.
#pragma once

#include "viewer/browsers/dicomstoremodel.h"
#include "viewer/browsers/peerecho.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tavion {

class CDicomStoreDlg : public QDialog {
public:
    // `ownTitle` is the calling AE title used by "Test" and handed on with the choice.
    explicit CDicomStoreDlg(const QString& ownTitle, QWidget* parent = nullptr);
    ~CDicomStoreDlg() override;

    // The choice once the dialog was left with "Store".
    const std::optional<DicomStoreChoice>& choice() const { return choice_; }
    const DicomStoreModel& model() const { return model_; }

    void accept() override;
    void reject() override;

private:
    void showModel();
    void takeFields();
    void onTest();

    DicomStoreModel model_;
    PeerEcho echo_;
    std::optional<DicomStoreChoice> choice_;
    QComboBox* peers_;
    QCheckBox* anonymize_;
    QCheckBox* darken_;
    QLineEdit* newName_;
    QLineEdit* newId_;
    QLineEdit* top_;
    QLineEdit* left_;
    QLineEdit* bottom_;
    QLineEdit* right_;
};

// Runs the dialog modally, owned by the main window: the choice on "Store", nothing on Cancel.
std::optional<DicomStoreChoice> runDicomStoreDialog(const QString& ownTitle);

} // namespace tavion
