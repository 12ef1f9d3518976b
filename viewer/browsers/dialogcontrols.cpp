#include "viewer/browsers/dialogcontrols.h"

#include <QDialog>
#include <QPushButton>

namespace tavion {

QDialogButtonBox* okCancelButtons(QDialog* dialog, const QString& okText,
                                  const QString& cancelText)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QPushButton* ok = numbered(buttons->button(QDialogButtonBox::Ok), 1);
    ok->setText(okText);
    ok->setDefault(true);
    numbered(buttons->button(QDialogButtonBox::Cancel), 2)->setText(cancelText);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace tavion
