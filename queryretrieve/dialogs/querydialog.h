// Dialog 149 "Dicom Query and Retrieve": the window over QueryDialogModel, its controls named
// "id<number>", its three lists drawn by RowDelegate.
#pragma once

#include "queryretrieve/dialogs/querydialogmodel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace fendra::dialogs {

class QueryDialog : public QDialog {
public:
    explicit QueryDialog(QueryDialogModel& model, QWidget* parent = nullptr);
    // The close button, Escape and the window's close box all ask the model first.
    void reject() override;

private:
    void showChange(QueryDialogModel::Change change);
    void showPeers();
    void showLists();
    void showBusy();
    void openParameters();

    QueryDialogModel& model_;
    QComboBox* queryPeers_;
    QComboBox* destinationPeers_;
    QListWidget* studies_;
    QListWidget* series_;
    QListWidget* images_;
    QPushButton* parameters_;
    QPushButton* update_;
    QRadioButton* byName_;
    QRadioButton* byDate_;
    QPushButton* retrieveSeries_;
    QPushButton* retrieveImages_;
    QPushButton* close_;
    QLabel* status_;
};

} // namespace fendra::dialogs
