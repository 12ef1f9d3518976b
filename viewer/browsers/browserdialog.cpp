/*
 * Builds the browser window in Qt and implements BrowseView for its BrowseModel. Button, check box
 * and list signals call the model, and the model calls back showFields, showList, setBusy and the
 * others to push its state into the controls. While showList copies a model list into its widget,
 * showingList_ stops the resulting selection signals from going back to the model. The preview
 * frame paints from the model's previewPath, and the two subclasses only choose the source,
 * caption and label.
 */
#include "viewer/browsers/browserdialog.h"

#include "viewer/browsers/browsermessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

namespace tavion {
namespace {

// List lines with tab characters are drawn with a tab stop every 8 average characters, as a
// list box with default tab stops shows them.
class TabStopDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw the background and selection without the text, then draws the text
    // itself: tab stops 8 average characters apart, no wrapping, 3 pixels in from each side, and
    // the highlighted colour when selected.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        // Without clearing, the style would draw the text a second time without the tab stops.
        item.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setTabStopDistance(8.0 * option.fontMetrics.averageCharWidth());
        layout.setWrapMode(QTextOption::NoWrap);
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(
            item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRectF(item.rect.adjusted(3, 0, -3, 0)), text, layout);
        painter->restore();
    }
};

QPushButton* button(const QString& text, int id, QWidget* parent) {
    auto* pushButton = new QPushButton(text, parent);
    pushButton->setObjectName(QStringLiteral("id%1").arg(id));
    // No button becomes the default by taking focus; Enter goes to Update, the one button made
    // default.
    pushButton->setAutoDefault(false);
    return pushButton;
}

} // namespace

BrowsePreviewFrame::BrowsePreviewFrame(BrowseModel& model, QWidget* parent)
    : QFrame(parent), model_(model) {
    setObjectName(QStringLiteral("id1032"));
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    setLineWidth(1);
    setFixedSize(236, 236);
}

// The frame itself is always drawn; the picture is drawn only when Preview Image is on and the
// model holds a path, which it does for a single selected image.
void BrowsePreviewFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QString path = model_.state().previewPath;
    if (!model_.fields.previewOn || path.isEmpty()) {
        return;
    }
    QPainter painter(this);
    // Two pixels inside the border, which gives 232 by 232 for the fixed 236 by 236 frame.
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    if (preview_.paint(painter, inner, path)) {
        return;
    }
    // Clearing the path stops later repaints from loading the file again and repeating the
    // message, until the selection changes.
    model_.clearPreview();
    if (!model_.source().previewFailureSilent()) {
        // A modal box may not run inside a paint event: it is shown right after it.
        QTimer::singleShot(0, this, [path] {
            showBrowserMessage(QStringLiteral("Error loading image from \n\t") + path);
        });
    }
}

CBrowserDialog::CBrowserDialog(std::unique_ptr<BrowseSource> source, const QString& caption,
                               const QString& directoryLabel, const QString& directory,
                               QWidget* parent)
    : QDialog(parent), model_(std::move(source)) {
    setWindowTitle(caption);
    buildControls(directoryLabel);
    model_.setView(this);
    // The view is set before initialise, so the restored fields and lists reach the controls.
    model_.initialise(directory);
}

void CBrowserDialog::buildControls(const QString& directoryLabel) {
    // The Recurse and Part 10 check boxes exist only for sources with disk options; takeFields,
    // showFields and setBusy test for them.
    const bool diskOptions = model_.source().hasDiskOptions();
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(directoryLabel, this));
    directoryEdit_ = new QLineEdit(this);
    directoryEdit_->setObjectName(QStringLiteral("id1028"));
    top->addWidget(directoryEdit_, 1);
    pickButton_ = button(QStringLiteral("..."), 1058, this);
    pickButton_->setMaximumWidth(32);
    top->addWidget(pickButton_);
    updateButton_ = button(QStringLiteral("&Update"), 1029, this);
    updateButton_->setDefault(true);
    top->addWidget(updateButton_);

    auto* listsGrid = new QGridLayout;
    const std::array<const char*, 4> titles{"Patients", "Studies", "Series", "Images"};
    for (int level = 0; level < 4; ++level) {
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("id%1").arg(1024 + level));
        list->setItemDelegate(new TabStopDelegate(list));
        list->setUniformItemSizes(true);
        // Only the images list takes several lines, as the model's fourth list box does.
        list->setSelectionMode(level == 3 ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::SingleSelection);
        lists_[std::size_t(level)] = list;
        // Patients and Studies sit side by side over Series and Images, each list under its title:
        // level 2 gets rows 2 and 3 of column 0.
        const int row = (level / 2) * 2;
        const int column = level % 2;
        listsGrid->addWidget(new QLabel(QString::fromLatin1(titles[std::size_t(level)]), this), row,
                             column);
        listsGrid->addWidget(list, row + 1, column);
        connect(list, &QListWidget::itemSelectionChanged, this,
                [this, level] { listSelectionChanged(BrowseLevel(level)); });
    }
    listsGrid->setColumnStretch(0, 2);
    listsGrid->setColumnStretch(1, 3);
    // Double-clicking an image opens the selection, as Open does.
    connect(lists_[3], &QListWidget::itemDoubleClicked, this, [this] { model_.open(); });

    previewFrame_ = new BrowsePreviewFrame(model_, this);
    previewCheck_ = new QCheckBox(QStringLiteral("Preview Image"), this);
    previewCheck_->setObjectName(QStringLiteral("id1030"));
    auto* side = new QVBoxLayout;
    side->addWidget(previewFrame_);
    side->addWidget(previewCheck_);
    if (diskOptions) {
        recurseCheck_ = new QCheckBox(QStringLiteral("Recurse sub-directories"), this);
        recurseCheck_->setObjectName(QStringLiteral("id1050"));
        partTenCheck_ = new QCheckBox(QStringLiteral("Only Part 10 files"), this);
        partTenCheck_->setObjectName(QStringLiteral("id1052"));
        side->addWidget(recurseCheck_);
        side->addWidget(partTenCheck_);
        // A click copies the controls into the fields at once, including the directory as typed.
        connect(recurseCheck_, &QCheckBox::clicked, this, [this] { takeFields(); });
        connect(partTenCheck_, &QCheckBox::clicked, this, [this] { takeFields(); });
    }
    side->addStretch(1);
    connect(previewCheck_, &QCheckBox::clicked, this, [this] { model_.previewToggled(); });

    auto* middle = new QHBoxLayout;
    middle->addLayout(listsGrid, 3);
    middle->addLayout(side);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("id1051"));
    status_->setMinimumWidth(200);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("id1057"));
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for a four-digit count, so the label does not resize while reading.
    count_->setMinimumWidth(
        count_->fontMetrics().horizontalAdvance(QStringLiteral("9999 Images found")));
    openButton_ = button(QStringLiteral("Open"), 1, this);
    storeButton_ = button(QStringLiteral("Dicom Store..."), 1049, this);
    cancelButton_ = button(QStringLiteral("Cancel"), 2, this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(count_);
    bottom->addSpacing(12);
    bottom->addWidget(openButton_);
    bottom->addWidget(storeButton_);
    bottom->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(860, 560);

    connect(updateButton_, &QPushButton::clicked, this, [this] { model_.update(); });
    connect(pickButton_, &QPushButton::clicked, this, [this] { model_.pickDirectory(); });
    connect(openButton_, &QPushButton::clicked, this, [this] { model_.open(); });
    connect(storeButton_, &QPushButton::clicked, this, [this] { storeSelection(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { model_.cancel(); });
}

// Escape and the window's close button go through the model's cancel. During a read or store, that
// only requests a stop; otherwise it closes the dialog through closeDialog.
void CBrowserDialog::reject() {
    model_.cancel();
}

void CBrowserDialog::storeSelection() {
    // A store asker set on the dialog takes the place of its own store dialog.
    model_.storeSelection(storeAsker_ ? *storeAsker_ : storeDialog_);
}

void CBrowserDialog::listSelectionChanged(BrowseLevel level) {
    // Selection changes made by showList come from the model itself and are ignored, since the
    // model already holds them.
    if (showingList_) {
        return;
    }
    QListWidget* list = lists_[std::size_t(level)];
    if (level == BrowseLevel::Images) {
        std::vector<int> rows;
        for (const QModelIndex& index : list->selectionModel()->selectedRows()) {
            rows.push_back(index.row());
        }
        // Rows are sorted so the model gets them top to bottom, whatever order the selection model
        // reports.
        std::sort(rows.begin(), rows.end());
        model_.setImageSelection(rows);
        return;
    }
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // A single-selection list that lost its line leaves the model's selection as it was.
    if (!selected.isEmpty()) {
        model_.selectLine(level, list->row(selected.front()));
    }
}

void CBrowserDialog::takeFields() {
    BrowseFields& fields = model_.fields;
    fields.directory = directoryEdit_->text();
    fields.previewOn = previewCheck_->isChecked();
    if (recurseCheck_) {
        fields.recurse = recurseCheck_->isChecked();
        fields.partTenOnly = partTenCheck_->isChecked();
    }
}

void CBrowserDialog::showFields() {
    const BrowseFields& fields = model_.fields;
    directoryEdit_->setText(fields.directory);
    previewCheck_->setChecked(fields.previewOn);
    if (recurseCheck_) {
        recurseCheck_->setChecked(fields.recurse);
        partTenCheck_->setChecked(fields.partTenOnly);
    }
    status_->setText(fields.statusText);
    count_->setText(fields.countText);
}

// The items are rebuilt only when the model's list was filled again since it was last shown. The
// selection is then set to match the model's exactly, and the last selected line becomes current,
// without changing the selection, and is scrolled into view.
void CBrowserDialog::showList(BrowseLevel level) {
    const BrowseListBox& lines = model_.list(level);
    QListWidget* list = lists_[std::size_t(level)];
    showingList_ = true;
    if (shownRevision_[std::size_t(level)] != lines.revision()) {
        list->clear();
        QStringList texts;
        texts.reserve(lines.count());
        for (const BrowseLine& line : lines.lines()) {
            texts.push_back(line.text);
        }
        list->addItems(texts);
        shownRevision_[std::size_t(level)] = lines.revision();
    }
    QItemSelection selection;
    for (const int row : lines.selection()) {
        const QModelIndex index = list->model()->index(row, 0);
        selection.select(index, index);
    }
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const std::vector<int> selected = lines.selection();
    if (!selected.empty()) {
        list->selectionModel()->setCurrentIndex(list->model()->index(selected.back(), 0),
                                                QItemSelectionModel::NoUpdate);
        list->scrollToItem(list->item(selected.back()));
    }
    showingList_ = false;
}

void CBrowserDialog::showStatusLine(const QString& text) {
    status_->setText(text);
}

void CBrowserDialog::setBusy(bool busy) {
    // Disables the lists, the options and every button that starts something, skipping the disk
    // check boxes the DICOMDIR browser lacks. Button 2 stays enabled so it can abort, and it reads
    // Close once the operation ends.
    for (QWidget* control : std::initializer_list<QWidget*>{
             lists_[0], lists_[1], lists_[2], lists_[3], previewCheck_, openButton_, storeButton_,
             updateButton_, directoryEdit_, recurseCheck_, partTenCheck_, pickButton_}) {
        if (control) {
            control->setEnabled(!busy);
        }
    }
    cancelButton_->setText(busy ? QStringLiteral("Abort") : QStringLiteral("Close"));
}

void CBrowserDialog::invalidatePreview() {
    previewFrame_->update();
}

void CBrowserDialog::closeDialog(bool accepted) {
    // Ends exec, so the browser command that ran the dialog continues and saves the directory.
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

// The disk browser reads through DiskBrowseSource; the DICOMDIR browser below differs only in its
// source, caption and label.
CDirBrowserDlg::CDirBrowserDlg(const QString& directory, QWidget* parent)
    : CBrowserDialog(std::make_unique<DiskBrowseSource>(), QStringLiteral("Directory Browser"),
                     QStringLiteral("Directory :"), directory, parent) {
    setObjectName(QStringLiteral("id138"));
}

CDicomDirBrowserDlg::CDicomDirBrowserDlg(const QString& directory, QWidget* parent)
    : CBrowserDialog(std::make_unique<DicomDirBrowseSource>(), QStringLiteral("DICOMDIR Browser"),
                     QStringLiteral("DICOMDIR in directory :"), directory, parent) {
    setObjectName(QStringLiteral("id154"));
}

} // namespace tavion
