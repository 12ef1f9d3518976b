/*
 * Edits one peer: the four line edits start from the given fields, and accept() closes the dialog
 * only when checkedPeerFields accepts their texts, which then replace fields_.
 */
#include "viewer/browsers/peereditdlg.h"

#include "viewer/browsers/dialogcontrols.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavion {

// fields_ starts as the given fields, so fields() returns them unchanged after Cancel; the port is
// shown as its decimal number.
CPeerEditDlg::CPeerEditDlg(const PeerFields& fields, QWidget* parent)
    : QDialog(parent), fields_(fields), host_(numbered(new QLineEdit(fields.host), 1034)),
      name_(numbered(new QLineEdit(fields.name), 1036)),
      port_(numbered(new QLineEdit(QString::number(fields.port)), 1035)),
      title_(numbered(new QLineEdit(fields.title), 1037))
{
    setObjectName(QStringLiteral("id145"));
    setWindowTitle(QStringLiteral("Dicom Peer Parameters"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Peer Name :"), name_);
    form->addRow(QStringLiteral("Peer Host :"), host_);
    form->addRow(QStringLiteral("Peer Port :"), port_);
    form->addRow(QStringLiteral("AE Title :"), title_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    name_->setMinimumWidth(220);
}

void CPeerEditDlg::accept()
{
    const auto checked =
        checkedPeerFields(name_->text(), host_->text(), port_->text(), title_->text());
    if (!checked)
        return;
    fields_ = *checked;
    QDialog::accept();
}

} // namespace tavion
