// Small pieces the viewer's thin dialogs are built from: controls named by their numbers and
// the button box of a dialog.
#pragma once

#include <QDialogButtonBox>
#include <QString>
#include <QStringList>

class QDialog;
class QListWidget;

namespace tavion {

// Names `control` "id<number>" so that tests and screenshots find it; returns it.
template <class Control> Control* numbered(Control* control, int number)
{
    control->setObjectName(QStringLiteral("id%1").arg(number));
    return control;
}

// OK and Cancel (ids 1 and 2) with the given texts; the buttons report to accept() and reject().
QDialogButtonBox* okCancelButtons(QDialog* dialog, const QString& okText = QStringLiteral("OK"),
                                  const QString& cancelText = QStringLiteral("Cancel"));

// Shows `lines` with `current` selected (-1: none), rebuilding the list only when its lines
// changed, so that a list can be shown again from its own selection signal.
void showLines(QListWidget* list, const QStringList& lines, int current);

} // namespace tavion
