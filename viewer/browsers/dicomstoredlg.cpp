/*
 * Builds the store dialog's widgets, fills them from `DicomStoreModel`, and keeps the two in step.
 * A check box click flips the option shared by every model, then `showModel` sets the check marks
 * and the enabled state again. Edit texts reach the model only through `takeFields`, which runs
 * before Test and Store. While `PeerEcho` is running a verification, OK and Cancel are ignored.
 * `runDicomStoreDialog` runs the dialog modally and returns the choice.
 */
#include "viewer/browsers/dicomstoredlg.h"

#include "viewer/browsers/dialogcontrols.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/viewerservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavion {

// The model reads the profile before any widget is filled from it.
CDicomStoreDlg::CDicomStoreDlg(const QString& ownTitle, QWidget* parent)
    : QDialog(parent), model_(profile(), ownTitle), echo_(this),
      peers_(numbered(new QComboBox, 1064)),
      anonymize_(numbered(new QCheckBox(QStringLiteral("Anonymize")), 1052)),
      darken_(numbered(new QCheckBox(QStringLiteral("Darken Rectangle (8 bits non encoded only)")),
                       1055)),
      newName_(numbered(new QLineEdit, 1053)), newId_(numbered(new QLineEdit, 1054)),
      top_(numbered(new QLineEdit, 1056)), left_(numbered(new QLineEdit, 1057)),
      bottom_(numbered(new QLineEdit, 1058)), right_(numbered(new QLineEdit, 1059))
{
    setObjectName(QStringLiteral("id146"));
    setWindowTitle(QStringLiteral("Dicom Store "));

    auto* peerRow = new QHBoxLayout;
    peerRow->addWidget(new QLabel(QStringLiteral("Registered peers")));
    peerRow->addWidget(peers_, 1);
    auto* test = numbered(new QPushButton(QStringLiteral("Test")), 1046);
    // With auto-default off, Test does not become the button Enter presses when it has focus.
    test->setAutoDefault(false);
    peerRow->addWidget(test);

    auto* group = new QGroupBox(QStringLiteral(" Anonymization "));
    auto* names = new QFormLayout;
    names->addRow(QStringLiteral("Name :"), newName_);
    names->addRow(QStringLiteral("New Id:"), newId_);
    auto* rectangle = new QGridLayout;
    rectangle->addWidget(new QLabel(QStringLiteral("Top :")), 0, 0);
    rectangle->addWidget(top_, 0, 1);
    rectangle->addWidget(new QLabel(QStringLiteral("Left :")), 0, 2);
    rectangle->addWidget(left_, 0, 3);
    rectangle->addWidget(new QLabel(QStringLiteral("Bottom :")), 1, 0);
    rectangle->addWidget(bottom_, 1, 1);
    rectangle->addWidget(new QLabel(QStringLiteral("Right :")), 1, 2);
    rectangle->addWidget(right_, 1, 3);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(anonymize_);
    groupLayout->addLayout(names);
    groupLayout->addWidget(darken_);
    groupLayout->addLayout(rectangle);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(peerRow);
    layout->addWidget(group);
    layout->addWidget(okCancelButtons(this, QStringLiteral("Store")));

    // The combo lists names in the model's sorted order, so a combo line is the same index as a
    // model peer.
    for (const DicomPeer& peer : model_.peers())
        peers_->addItem(peer.name);
    newName_->setText(model_.newName);
    newId_->setText(model_.newId);
    top_->setText(model_.top);
    left_->setText(model_.left);
    bottom_->setText(model_.bottom);
    right_->setText(model_.right);

    // This is connected after the combo is filled, so the automatic current index 0 that the first
    // `addItem` sets never overwrites the model's restored selection. `showModel` then sets the
    // combo from the model, and that call emits this signal too.
    connect(peers_, &QComboBox::currentIndexChanged, this, [this](int line) {
        model_.select(line);
    });
    // `clicked` is not emitted by `setChecked`, so the refresh in `showModel` cannot flip the
    // option a second time.
    connect(anonymize_, &QCheckBox::clicked, this, [this] {
        model_.toggleAnonymize();
        showModel();
    });
    connect(darken_, &QCheckBox::clicked, this, [this] {
        model_.toggleDarken();
        showModel();
    });
    connect(test, &QPushButton::clicked, this, [this] { onTest(); });
    showModel();
}

CDicomStoreDlg::~CDicomStoreDlg() = default;

void CDicomStoreDlg::showModel()
{
    // -1 leaves the combo showing no peer.
    peers_->setCurrentIndex(model_.selected());
    anonymize_->setChecked(model_.anonymizeChecked());
    darken_->setChecked(model_.darkenChecked());
    newName_->setEnabled(model_.nameAndIdEnabled());
    newId_->setEnabled(model_.nameAndIdEnabled());
    // The darken box is disabled while anonymize is off, but it keeps its check mark. The
    // rectangle edits follow only the darken option.
    darken_->setEnabled(model_.darkenBoxEnabled());
    for (QLineEdit* edit : {top_, left_, bottom_, right_})
        edit->setEnabled(model_.rectangleEnabled());
}

void CDicomStoreDlg::takeFields()
{
    // The edits have no signal connections, so their texts reach the model only here.
    model_.newName = newName_->text();
    model_.newId = newId_->text();
    model_.top = top_->text();
    model_.left = left_->text();
    model_.bottom = bottom_->text();
    model_.right = right_->text();
}

void CDicomStoreDlg::onTest()
{
    takeFields();
    const auto request = model_.testRequest();
    // With no peer selected, Test does nothing and shows nothing.
    if (!request)
        return;
    echo_.startFor(this, *request);
}

void CDicomStoreDlg::accept()
{
    // While a verification is running the dialog stays open. `exec`'s caller destroys the dialog,
    // and `echo_` with it, when `exec` returns.
    if (echo_.busy())
        return;
    takeFields();
    // `store` writes the remembered values only when every check passes. On a refusal it has
    // already shown its message, `choice_` is empty, and the dialog stays open for a correction.
    choice_ = model_.store(profile());
    if (choice_)
        QDialog::accept();
}

void CDicomStoreDlg::reject()
{
    if (echo_.busy())
        return;
    QDialog::reject();
}

std::optional<DicomStoreChoice> runDicomStoreDialog(const QString& ownTitle)
{
    CDicomStoreDlg dialog(ownTitle, viewerMainWindow());
    // Accepted means `choice_` is set, because `accept` calls `QDialog::accept` only after `store`
    // has given a choice.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace tavion
