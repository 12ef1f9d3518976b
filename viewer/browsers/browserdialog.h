// The one dialog both browsers are: four lists, the preview, the directory, Update, Open,
// Dicom Store... and Cancel over a BrowseModel. CDirBrowserDlg and CDicomDirBrowserDlg only
// choose the tree's source, the caption and the controls they show.
#pragma once

#include "viewer/browsers/browsemodel.h"
#include "viewer/browsers/browsepreview.h"

#include <QDialog>
#include <QFrame>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tavion {

// Frame 1032: paints the browser's preview inside its border.
class BrowsePreviewFrame : public QFrame {
public:
    BrowsePreviewFrame(BrowseModel& model, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BrowseModel& model_;
    BrowsePreview preview_;
};

class CBrowserDialog : public QDialog, private BrowseView {
public:
    BrowseModel& model() { return model_; }
    // Replaces the store dialog (tests answer it themselves); not owned, null restores it.
    void setStoreChoiceAsker(StoreChoiceAsker* asker) { storeAsker_ = asker; }
    QString directory() const { return model_.fields.directory; }

    void reject() override; // Escape and the window's close button act as button 2

protected:
    // `directory`: where the dialog starts.
    CBrowserDialog(std::unique_ptr<BrowseSource> source, const QString& caption,
                   const QString& directoryLabel, const QString& directory, QWidget* parent);

private:
    void buildControls(const QString& directoryLabel);
    void storeSelection();
    void listSelectionChanged(BrowseLevel level);

    void takeFields() override;
    void showFields() override;
    void showList(BrowseLevel level) override;
    void showStatusLine(const QString& text) override;
    void setBusy(bool busy) override;
    void invalidatePreview() override;
    void closeDialog(bool accepted) override;

    BrowseModel model_;
    StoreChoiceAsker* storeAsker_ = nullptr;
    StoreDialogAsker storeDialog_;
    std::array<QListWidget*, 4> lists_{};
    std::array<int, 4> shownRevision_{-1, -1, -1, -1};
    bool showingList_ = false;
    QLineEdit* directoryEdit_ = nullptr;
    QCheckBox* previewCheck_ = nullptr;
    QCheckBox* recurseCheck_ = nullptr;
    QCheckBox* partTenCheck_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* updateButton_ = nullptr;
    QPushButton* pickButton_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* storeButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    BrowsePreviewFrame* previewFrame_ = nullptr;
};

// Dialog 138, "Directory Browser".
class CDirBrowserDlg : public CBrowserDialog {
public:
    explicit CDirBrowserDlg(const QString& directory, QWidget* parent = nullptr);
};

// Dialog 154, "DICOMDIR Browser": `directory` holds the DICOMDIR.
class CDicomDirBrowserDlg : public CBrowserDialog {
public:
    explicit CDicomDirBrowserDlg(const QString& directory, QWidget* parent = nullptr);
};

} // namespace tavion
