/*
 * Builds a dialog's numbered OK/Cancel box, and refreshes list widgets in place.
 */
#include "viewer/browsers/dialogcontrols.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

namespace tavion {

QDialogButtonBox* okCancelButtons(QDialog* dialog, const QString& okText,
                                  const QString& cancelText)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QPushButton* ok = numbered(buttons->button(QDialogButtonBox::Ok), 1);
    ok->setText(okText);
    // OK is the default button, so Enter in a field triggers accept().
    ok->setDefault(true);
    numbered(buttons->button(QDialogButtonBox::Cancel), 2)->setText(cancelText);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void showLines(QListWidget* list, const QStringList& lines, int current)
{
    // Compares the counts first, then the texts line by line; an identical list is left alone, so
    // its items are not rebuilt.
    bool same = list->count() == lines.size();
    for (int i = 0; same && i < lines.size(); ++i)
        same = list->item(i)->text() == lines[i];
    if (!same) {
        list->clear();
        list->addItems(lines);
    }
    // Runs even when nothing changed; setCurrentRow emits currentRowChanged only when the row
    // differs.
    list->setCurrentRow(current);
}

} // namespace tavion
