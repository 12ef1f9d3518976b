/*
 * Lays out the presets dialog, sends each user action to PresetsModel, and after each action
 * showModel copies the model's state back into the widgets. The model holds all the data and
 * decides the selection; the widgets only mirror it. showing_ is set while showModel writes to the
 * combo box and the list, so the signals those writes emit are not taken as user actions.
 */
#include "viewer/browsers/presetsdlg.h"

#include "viewer/browsers/dialogcontrols.h"
#include "viewer/core/viewerservices.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavion {

CPresetsDlg::CPresetsDlg(std::vector<WindowPreset>& target, QWidget* parent)
    : QDialog(parent), target_(target), model_(target),
      units_(numbered(new QLabel(QStringLiteral("Hounsfield\nUnits")), 1096)),
      list_(numbered(new QListWidget, 1084)), modality_(numbered(new QComboBox, 1082)),
      level_(numbered(new QLineEdit, 1087)), name_(numbered(new QLineEdit, 1085)),
      width_(numbered(new QLineEdit, 1086))
{
    setObjectName(QStringLiteral("id144"));
    setWindowTitle(QStringLiteral("Windowing Presets"));
    modality_->addItems(PresetsModel::modalities());

    auto* modalityRow = new QHBoxLayout;
    modalityRow->addWidget(new QLabel(QStringLiteral("Modality :")));
    modalityRow->addWidget(modality_, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(modalityRow);
    left->addWidget(new QLabel(QStringLiteral("Preset list")));
    left->addWidget(list_);

    auto* group = new QGroupBox(QStringLiteral("Preset"));
    auto* fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("Name :"), name_);
    fields->addRow(QStringLiteral("Width :"), width_);
    fields->addRow(QStringLiteral("Level :"), level_);
    fields->addRow(QString(), units_);
    auto* newButton = numbered(new QPushButton(QStringLiteral("New")), 1088);
    auto* removeButton = numbered(new QPushButton(QStringLiteral("Remove")), 1089);
    // Keeps these buttons from becoming the default button, which Enter would press while typing
    // in an edit.
    newButton->setAutoDefault(false);
    removeButton->setAutoDefault(false);
    auto* actions = new QHBoxLayout;
    actions->addWidget(newButton);
    actions->addWidget(removeButton);
    auto* right = new QVBoxLayout;
    right->addWidget(group);
    right->addLayout(actions);
    right->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(okCancelButtons(this));

    connect(modality_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Setting the index inside showModel emits this signal too; without the guard the model
        // would commit and reselect again from within its own display.
        if (showing_)
            return;
        model_.chooseModality(index);
        showModel();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (showing_)
            return;
        model_.selectLine(row);
        showModel();
    });
    // textEdited fires only for typing, not for setText, so these handlers need no guard. The name
    // redisplays because the model moves its line to the end; width and level change no line.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.editName(text);
        showModel();
    });
    connect(width_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.editWidth(text); });
    connect(level_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.editLevel(text); });
    connect(newButton, &QPushButton::clicked, this, [this] {
        model_.newPreset();
        showModel();
    });
    connect(removeButton, &QPushButton::clicked, this, [this] {
        model_.removePreset();
        showModel();
    });
    showModel();
}

CPresetsDlg::~CPresetsDlg() = default;

void CPresetsDlg::showModel()
{
    showing_ = true;
    modality_->setCurrentIndex(model_.modality());
    showLines(list_, model_.lines(), model_.selectedLine());
    // Only what changed, so that typing keeps the cursor where it is.
    const std::pair<QLineEdit*, QString> edits[] = {
        {name_, model_.name()}, {width_, model_.width()}, {level_, model_.level()}};
    for (const auto& [edit, text] : edits) {
        if (edit->text() != text)
            edit->setText(text);
        edit->setEnabled(model_.editsEnabled());
    }
    units_->setVisible(model_.unitsVisible());
    // Cleared before the focus request, since taking the focus emits no change that should be
    // ignored.
    showing_ = false;
    if (model_.takeNameFocusRequest()) {
        name_->setFocus();
        name_->selectAll();
    }
}

void CPresetsDlg::accept()
{
    // The model copies its working list into target_ only when the edited preset can be left;
    // otherwise the dialog stays open.
    if (model_.accept(target_))
        QDialog::accept();
}

void runPresetsDialog()
{
    // Edits the list returned by windowPresets() in place; exec keeps the dialog modal until OK or
    // Cancel.
    CPresetsDlg dialog(windowPresets(), viewerMainWindow());
    dialog.exec();
}

} // namespace tavion
