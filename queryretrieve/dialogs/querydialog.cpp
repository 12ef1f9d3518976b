#include "queryretrieve/dialogs/querydialog.h"

#include "queryretrieve/dialogs/parametersdialog.h"
#include "queryretrieve/dialogs/qnrstrings.h"
#include "queryretrieve/dialogs/rowappearance.h"
#include "queryretrieve/dialogs/rowdelegate.h"
#include "queryretrieve/engine/recordlist.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace fendra::dialogs {

namespace {

template <typename Widget> Widget* named(Widget* widget, int id) {
    widget->setObjectName(QStringLiteral("id%1").arg(id));
    return widget;
}

QListWidget* rowList(int id, QAbstractItemView::SelectionMode mode) {
    auto* list = named(new QListWidget, id);
    list->setSelectionMode(mode);
    list->setItemDelegate(new RowDelegate(list));
    list->setUniformItemSizes(true);
    return list;
}

void addRow(QListWidget* list, const QStringList& cells, const char* sex) {
    auto* item = new QListWidgetItem(cells.join(' '));
    item->setData(kCellsRole, cells);
    item->setData(kSexRole, QString::fromLatin1(sex));
    list->addItem(item);
}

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
    studies_ = rowList(1001, QAbstractItemView::SingleSelection);
    series_ = rowList(1026, QAbstractItemView::SingleSelection);
    images_ = rowList(1027, QAbstractItemView::MultiSelection);
    parameters_ = named(new QPushButton(dialogText("&Parameters")), 1069);
    update_ = named(new QPushButton(dialogText("&Update")), 1063);
    byName_ = named(new QRadioButton(dialogText("Name")), 1066);
    byDate_ = named(new QRadioButton(dialogText("Date")), 1067);
    retrieveSeries_ = named(new QPushButton(dialogText("Retrieve\n  &Series")), 1007);
    retrieveImages_ = named(new QPushButton(dialogText("&Retrieve\nImages")), 1);
    retrieveImages_->setDefault(true);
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

    connect(queryPeers_, &QComboBox::currentIndexChanged, this,
            [this](int row) { model_.selectQueryPeer(row); });
    connect(destinationPeers_, &QComboBox::currentIndexChanged, this,
            [this](int row) { model_.selectDestinationPeer(row); });
    connect(studies_, &QListWidget::currentRowChanged, this,
            [this](int row) { model_.selectStudy(row); });
    connect(series_, &QListWidget::currentRowChanged, this,
            [this](int row) { model_.selectSeries(row); });
    connect(images_, &QListWidget::itemSelectionChanged, this, [this] {
        for (int row = 0; row < images_->count(); ++row)
            model_.setImageSelected(row, images_->item(row)->isSelected());
    });
    connect(update_, &QPushButton::clicked, this, [this] { model_.update(); });
    connect(parameters_, &QPushButton::clicked, this, [this] { openParameters(); });
    connect(byName_, &QRadioButton::clicked, this, [this] { model_.setSortType(0); });
    connect(byDate_, &QRadioButton::clicked, this, [this] { model_.setSortType(1); });
    connect(retrieveImages_, &QPushButton::clicked, this, [this] { model_.retrieveImages(); });
    connect(retrieveSeries_, &QPushButton::clicked, this, [this] { model_.retrieveSeries(); });
    connect(close_, &QPushButton::clicked, this, [this] { reject(); });

    model_.setChangeHandler([this](QueryDialogModel::Change change) { showChange(change); });
    model_.open();
    showPeers();
    showLists();
    showBusy();
    QTimer::singleShot(300, this, [this] {
        raise();
        activateWindow();
    });
}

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
        status_->repaint();
        break;
    case QueryDialogModel::Change::Busy:
        showBusy();
        break;
    case QueryDialogModel::Change::Lists:
        showLists();
        break;
    case QueryDialogModel::Change::Peers:
        showPeers();
        break;
    }
}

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

void QueryDialog::showLists() {
    const QSignalBlocker blockStudies(studies_);
    const QSignalBlocker blockSeries(series_);
    const QSignalBlocker blockImages(images_);
    studies_->clear();
    for (const StudyRecord& study : model_.studies())
        addRow(studies_, studyCells(study), study.sex);
    studies_->setCurrentRow(model_.studyRow());
    series_->clear();
    for (const SeriesRecord& series : model_.series())
        addRow(series_, {seriesText(series)}, "");
    series_->setCurrentRow(model_.seriesRow());
    images_->clear();
    for (std::size_t row = 0; row < model_.images().size(); ++row) {
        addRow(images_, {imageText(model_.images()[row])}, "");
        images_->item(static_cast<int>(row))
            ->setSelected(model_.imageSelected(static_cast<int>(row)));
    }
    const QSignalBlocker blockName(byName_);
    const QSignalBlocker blockDate(byDate_);
    (model_.sortType() == 0 ? byName_ : byDate_)->setChecked(true);
}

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

void QueryDialog::openParameters() {
    ParametersDialog dialog(model_.parameters(), this);
    if (dialog.exec() == QDialog::Accepted)
        model_.applyParameters(dialog.values());
}

} // namespace fendra::dialogs
