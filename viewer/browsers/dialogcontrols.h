// Small pieces the viewer's thin dialogs are built from: controls named by their numbers and
// the button box of a dialog.
#pragma once

#include <QDialogButtonBox>
#include <QString>

class QDialog;
class QObject;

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

} // namespace tavion
