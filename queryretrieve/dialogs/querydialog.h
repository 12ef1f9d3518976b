// Dialog 149 "Dicom Query and Retrieve": the window over QueryDialogModel, its controls named
// "id<number>", its three lists drawn by RowDelegate from the model's rows.
#pragma once

#include "queryretrieve/dialogs/querydialogmodel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListView;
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
    void showStudies();
    void showSeries();
    void showImages();
    void showBusy();
    void openParameters();

    QueryDialogModel& model_;
    QComboBox* queryPeers_;
    QComboBox* destinationPeers_;
    QListView* studies_;
    QListView* series_;
    QListView* images_;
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
