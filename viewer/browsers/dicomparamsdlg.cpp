/*
 * Builds the Dicom Parameters dialog over a peer model read from the profile. It holds the peer
 * list, the selected peer's details, the Add, Update, Remove and Test buttons, and the own AE
 * title field. Every action changes the model and then calls showModel, which redraws the list and
 * the details from the model alone. While an echo started by Test is busy, OK and Cancel are
 * ignored. Only accept writes the model back to the profile.
 */
#include "viewer/browsers/dicomparamsdlg.h"

#include "viewer/browsers/dialogcontrols.h"
#include "viewer/browsers/peereditdlg.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/viewerservices.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavion {

CDicomParamsDlg::CDicomParamsDlg(QWidget* parent)
    : QDialog(parent), model_(profile()), echo_(this), list_(numbered(new QListWidget, 1036)),
      shownName_(numbered(new QLabel, 1042)), shownHost_(numbered(new QLabel, 1043)),
      shownPort_(numbered(new QLabel, 1044)), shownTitle_(numbered(new QLabel, 1045)),
      ownTitle_(numbered(new QLineEdit(model_.ownTitle()), 1047))
{
    setObjectName(QStringLiteral("id150"));
    setWindowTitle(QStringLiteral("Dicom Parameters"));
    // By default editPeer runs CPeerEditDlg modally and yields nothing on cancel, which leaves the
    // model unchanged.
    editPeer = [this](const PeerFields& fields) -> std::optional<PeerFields> {
        CPeerEditDlg edit(fields, this);
        if (edit.exec() != QDialog::Accepted)
            return std::nullopt;
        return edit.fields();
    };

    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* peersBox = new QVBoxLayout;
    peersBox->addWidget(new QLabel(QStringLiteral("Registered peers")));
    peersBox->addWidget(list_);

    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("Peer Name :"), shownName_);
    details->addRow(QStringLiteral("Peer Host :"), shownHost_);
    details->addRow(QStringLiteral("Peer Port :"), shownPort_);
    details->addRow(QStringLiteral("Called AETitle :"), shownTitle_);

    auto* actions = new QGroupBox(QStringLiteral("Actions"));
    auto* actionButtons = new QHBoxLayout(actions);
    // Table of the action buttons, giving each one's control number, text and handler; one loop
    // creates and connects them all.
    const struct {
        int number;
        const char* text;
        void (CDicomParamsDlg::*action)();
    } buttons[] = {{1039, "Add...", &CDicomParamsDlg::onAdd},
                   {1041, "Update...", &CDicomParamsDlg::onUpdate},
                   {1040, "Remove", &CDicomParamsDlg::onRemove},
                   {1046, "Test", &CDicomParamsDlg::onTest}};
    for (const auto& button : buttons) {
        auto* push = numbered(new QPushButton(QString::fromLatin1(button.text)), button.number);
        // With autoDefault off, Enter still goes to OK rather than to a focused action button.
        push->setAutoDefault(false);
        actionButtons->addWidget(push);
        connect(push, &QPushButton::clicked, this, button.action);
    }

    auto* own = new QHBoxLayout;
    own->addWidget(new QLabel(QStringLiteral("My AE Title is : ")));
    own->addWidget(ownTitle_);

    auto* right = new QVBoxLayout;
    right->addLayout(details);
    right->addWidget(actions);
    right->addLayout(own);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(peersBox);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(okCancelButtons(this));

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // showing_ is set while showModel refills the list, so the row changes that the refill
        // emits are not fed back into select.
        if (showing_)
            return;
        model_.select(row);
        showModel();
    });
    // textEdited fires only on user edits, not on setText, so the model follows typing without
    // echoing changes made by the code.
    connect(ownTitle_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setOwnTitle(text); });
    showModel();
}

CDicomParamsDlg::~CDicomParamsDlg() = default;

void CDicomParamsDlg::showModel()
{
    showing_ = true;
    QStringList names;
    for (const DicomPeer& peer : model_.peers())
        names << peer.name;
    showLines(list_, names, model_.selected());
    showing_ = false;
    shownName_->setText(model_.shown().name);
    shownHost_->setText(model_.shown().host);
    shownPort_->setText(model_.shown().port);
    shownTitle_->setText(model_.shown().title);
}

void CDicomParamsDlg::onAdd()
{
    if (const auto fields = editPeer(model_.fieldsForAdd())) {
        model_.add(*fields);
        showModel();
    }
}

void CDicomParamsDlg::onUpdate()
{
    const auto current = model_.fieldsForUpdate();
    // Nothing is edited when the model offers no fields for update.
    if (!current)
        return;
    if (const auto fields = editPeer(*current)) {
        model_.update(*fields);
        showModel();
    }
}

void CDicomParamsDlg::onRemove()
{
    model_.remove();
    showModel();
}

void CDicomParamsDlg::onTest()
{
    // The field is copied into the model first, so the request carries the title as it is shown.
    model_.setOwnTitle(ownTitle_->text());
    const auto request = model_.testRequest();
    // When the model gives no request, no echo is started.
    if (!request)
        return;
    echo_.startFor(this, *request);
}

void CDicomParamsDlg::accept()
{
    if (echo_.busy())
        return;
    // The title is taken from the field once more before the model writes itself to the profile
    // and the dialog closes.
    model_.setOwnTitle(ownTitle_->text());
    model_.accept(profile());
    QDialog::accept();
}

void CDicomParamsDlg::reject()
{
    if (echo_.busy())
        return;
    QDialog::reject();
}

void runDicomPeersDialog()
{
    // The dialog is modal and owned by the main window. It and its model live only for this call,
    // so only the profile write done by accept persists.
    CDicomParamsDlg dialog(viewerMainWindow());
    dialog.exec();
}

} // namespace tavion
