/*
 * Builds the query/retrieve window and keeps it in step with QueryDialogModel, which holds all the
 * state. User actions go one way: each control's signal calls a model method, which ignores most
 * calls while busy. Model changes come back through the change handler, which redraws only the
 * part named by the Change value. Redraws block the controls' signals, so showing the model's
 * state is never reported back as a new user choice. The window opens the model itself, draws
 * every part once, and on close asks the model whether closing is allowed.
 */
#include "queryretrieve/dialogs/querydialog.h"

#include "queryretrieve/dialogs/parametersdialog.h"
#include "queryretrieve/dialogs/qnrstrings.h"
#include "queryretrieve/dialogs/rowappearance.h"
#include "queryretrieve/dialogs/rowdelegate.h"
#include "queryretrieve/dialogs/rowlistmodel.h"
#include "queryretrieve/engine/recordlist.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace fendra::dialogs {

namespace {

// Sets the object name to "id" plus the control number, so 1064 gives "id1064". It returns the
// widget so that creating and naming fit in one expression.
template <typename Widget> Widget* named(Widget* widget, int id) {
    widget->setObjectName(QStringLiteral("id%1").arg(id));
    return widget;
}

// The delegate and the RowListModel are parented to the list, so they are destroyed with it.
// Uniform item sizes let the view skip measuring each row. The source's callables read the dialog
// model each time rows are drawn, so the list never holds copies of its own.
QListView* rowList(int id, QAbstractItemView::SelectionMode mode, RowListModel::Source source) {
    auto* list = named(new QListView, id);
    list->setSelectionMode(mode);
    list->setItemDelegate(new RowDelegate(list));
    list->setUniformItemSizes(true);
    list->setModel(new RowListModel(std::move(source), list));
    return list;
}

// Reads the list's rows again and makes `row` (-1: none) the current one, without telling the
// dialog's model, which knows already.
void refreshRows(QListView* list, int row) {
    // Blocking the selection model keeps setCurrentIndex from emitting currentRowChanged, which
    // would call selectStudy or selectSeries and start a new query. With row -1 the current index
    // stays as refresh leaves it.
    const QSignalBlocker block(list->selectionModel());
    static_cast<RowListModel*>(list->model())->refresh();
    if (row >= 0)
        list->setCurrentIndex(list->model()->index(row, 0));
}

// Converts a container's size to the int that Qt's row API takes.
template <typename Records> int countOf(const Records& records) {
    return static_cast<int>(records.size());
}

// A label stacked above its control, used for each captioned list and combo box.
QVBoxLayout* labelled(const QString& label, QWidget* widget) {
    auto* layout = new QVBoxLayout;
    layout->addWidget(new QLabel(label));
    layout->addWidget(widget);
    return layout;
}

} // namespace

QueryDialog::QueryDialog(QueryDialogModel& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName("id149");
    setWindowTitle(dialogText("Dicom Query and Retrieve"));
    queryPeers_ = named(new QComboBox, 1064);
    destinationPeers_ = named(new QComboBox, 1068);
    // The third callable gives each study's sex text; the series and images lists pass none.
    studies_ =
        rowList(1001, QAbstractItemView::SingleSelection,
                {[this] { return countOf(model_.studies()); },
                 [this](int row) { return studyCells(model_.studies()[row]); },
                 [this](int row) { return QString::fromLatin1(model_.studies()[row].sex); }});
    series_ = rowList(1026, QAbstractItemView::SingleSelection,
                      {[this] { return countOf(model_.series()); },
                       [this](int row) { return QStringList{seriesText(model_.series()[row])}; },
                       {}});
    // Images take several selected rows, matching the model's per-image flags. Studies and series
    // take one.
    images_ = rowList(1027, QAbstractItemView::MultiSelection,
                      {[this] { return countOf(model_.images()); },
                       [this](int row) { return QStringList{imageText(model_.images()[row])}; },
                       {}});
    parameters_ = named(new QPushButton(dialogText("&Parameters")), 1069);
    update_ = named(new QPushButton(dialogText("&Update")), 1063);
    byName_ = named(new QRadioButton(dialogText("Name")), 1066);
    byDate_ = named(new QRadioButton(dialogText("Date")), 1067);
    retrieveSeries_ = named(new QPushButton(dialogText("Retrieve\n  &Series")), 1007);
    retrieveImages_ = named(new QPushButton(dialogText("&Retrieve\nImages")), 1);
    // The default button, so Enter in the dialog starts an image retrieve while the button is
    // enabled.
    retrieveImages_->setDefault(true);
    // The text comes from the string table because showBusy switches it between "Close" and
    // "Abort".
    close_ = named(new QPushButton(qnrString(kClose)), 2);
    status_ = named(new QLabel(model_.status()), 1065);

    auto* sortGroup = new QGroupBox(dialogText("Sort by "));
    auto* sortLayout = new QHBoxLayout(sortGroup);
    sortLayout->addWidget(byName_);
    sortLayout->addWidget(byDate_);
    auto* peers = new QHBoxLayout;
    peers->addLayout(labelled(dialogText("Query peers"), queryPeers_));
    peers->addLayout(labelled(dialogText("Dest. peers"), destinationPeers_));
    peers->addWidget(sortGroup);
    auto* lower = new QHBoxLayout;
    lower->addLayout(labelled(dialogText("Series"), series_), 1);
    lower->addLayout(labelled(dialogText("Images"), images_), 1);
    auto* buttons = new QVBoxLayout;
    // Order of the column from top to bottom; the stretch keeps the buttons packed at the top.
    for (QPushButton* button : {parameters_, update_, retrieveSeries_, retrieveImages_, close_})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* lists = new QVBoxLayout;
    lists->addLayout(labelled(dialogText("Studies"), studies_), 2);
    lists->addLayout(lower, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(lists, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(peers);
    layout->addLayout(body);
    layout->addWidget(status_);
    resize(760, 520);

    // Both combo boxes report the new row to the model, which keeps its old row while busy.
    connect(queryPeers_, &QComboBox::currentIndexChanged, this,
            [this](int row) { model_.selectQueryPeer(row); });
    connect(destinationPeers_, &QComboBox::currentIndexChanged, this,
            [this](int row) { model_.selectDestinationPeer(row); });
    connect(studies_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { model_.selectStudy(current.row()); });
    connect(series_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { model_.selectSeries(current.row()); });
    // Copies the whole list's state on every change rather than the delta. With three images and
    // rows 0 and 2 selected, the flags become true, false, true. The model drops these writes
    // while busy.
    connect(images_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        for (int row = 0; row < countOf(model_.images()); ++row)
            model_.setImageSelected(row, images_->selectionModel()->isRowSelected(row));
    });
    connect(update_, &QPushButton::clicked, this, [this] { model_.update(); });
    connect(parameters_, &QPushButton::clicked, this, [this] { openParameters(); });
    connect(byName_, &QRadioButton::clicked, this, [this] { model_.setSortType(0); });
    connect(byDate_, &QRadioButton::clicked, this, [this] { model_.setSortType(1); });
    connect(retrieveImages_, &QPushButton::clicked, this, [this] { model_.retrieveImages(); });
    connect(retrieveSeries_, &QPushButton::clicked, this, [this] { model_.retrieveSeries(); });
    // Going through reject() gives the button, Escape and the close box the same model check.
    connect(close_, &QPushButton::clicked, this, [this] { reject(); });

    // Set before open() so that the notifications open() sends already reach the window. The show
    // calls after it draw every part once, whatever open() notified.
    model_.setChangeHandler([this](QueryDialogModel::Change change) { showChange(change); });
    model_.open();
    showPeers();
    showStudies();
    showSeries();
    showImages();
    showBusy();
    // Deferred to the event loop, so it acts on the window once it is shown rather than during
    // construction.
    QTimer::singleShot(300, this, [this] {
        raise();
        activateWindow();
    });
}

// While busy, requestClose only asks for an abort and returns false, so the first Abort, Escape or
// close box keeps the dialog open. Once closing is allowed, clearing the handler stops the model
// from calling back into a closing window.
void QueryDialog::reject() {
    if (model_.requestClose()) {
        model_.setChangeHandler({});
        QDialog::reject();
    }
}

void QueryDialog::showChange(QueryDialogModel::Change change) {
    switch (change) {
    case QueryDialogModel::Change::Status:
        status_->setText(model_.status());
        // repaint draws at once instead of on the next event loop pass, so the status is visible
        // during long network steps.
        status_->repaint();
        break;
    case QueryDialogModel::Change::Busy:
        showBusy();
        break;
    case QueryDialogModel::Change::Studies:
        showStudies();
        break;
    case QueryDialogModel::Change::Series:
        showSeries();
        break;
    case QueryDialogModel::Change::Images:
        showImages();
        break;
    case QueryDialogModel::Change::Peers:
        showPeers();
        break;
    }
}

// Rebuilds both combo boxes from the model, taking each peer list by pointer to avoid a copy.
// Signals stay blocked, so clear() and addItem() do not report index changes that would overwrite
// the model's chosen peer. Row -1 leaves the combo box empty.
void QueryDialog::showPeers() {
    for (auto [combo, peers, row] :
         {std::tuple{queryPeers_, &model_.queryPeers(), model_.queryPeerRow()},
          std::tuple{destinationPeers_, &model_.destinationPeers(), model_.destinationPeerRow()}}) {
        const QSignalBlocker block(combo);
        combo->clear();
        for (const DicomPeer& peer : *peers)
            combo->addItem(QString::fromLatin1(engine::fieldText(peer.name).c_str()));
        combo->setCurrentIndex(row);
    }
}

// Sort type 0 checks "Name"; any other value checks "Date".
void QueryDialog::showStudies() {
    refreshRows(studies_, model_.studyRow());
    const QSignalBlocker blockName(byName_);
    const QSignalBlocker blockDate(byDate_);
    (model_.sortType() == 0 ? byName_ : byDate_)->setChecked(true);
}

void QueryDialog::showSeries() {
    refreshRows(series_, model_.seriesRow());
}

// Refreshes without a current row, then rebuilds the selection from the model's flags, one range
// per selected row. With flags false, true, true, rows 1 and 2 are selected. The signals are
// blocked so that selectionChanged does not write the flags back.
void QueryDialog::showImages() {
    refreshRows(images_, -1);
    QItemSelection selected;
    for (int row = 0; row < countOf(model_.images()); ++row)
        if (model_.imageSelected(row))
            selected.select(images_->model()->index(row, 0), images_->model()->index(row, 0));
    const QSignalBlocker block(images_->selectionModel());
    images_->selectionModel()->select(selected, QItemSelectionModel::Select);
}

// Every control except Close follows the busy state. Close stays enabled and reads "Abort" while
// busy, so pressing it reaches reject() and requests the abort.
void QueryDialog::showBusy() {
    const bool idle = !model_.busy();
    for (QWidget* widget :
         {static_cast<QWidget*>(queryPeers_), static_cast<QWidget*>(destinationPeers_),
          static_cast<QWidget*>(studies_), static_cast<QWidget*>(series_),
          static_cast<QWidget*>(images_), static_cast<QWidget*>(byName_),
          static_cast<QWidget*>(byDate_), static_cast<QWidget*>(update_),
          static_cast<QWidget*>(parameters_), static_cast<QWidget*>(retrieveSeries_),
          static_cast<QWidget*>(retrieveImages_)})
        widget->setEnabled(idle);
    close_->setText(model_.closeButtonText());
}

// A modal dialog over a copy of the model's filters. Only OK hands values back, and
// applyParameters ignores them while busy.
void QueryDialog::openParameters() {
    ParametersDialog dialog(model_.parameters(), this);
    if (dialog.exec() == QDialog::Accepted)
        model_.applyParameters(dialog.values());
}

} // namespace fendra::dialogs
