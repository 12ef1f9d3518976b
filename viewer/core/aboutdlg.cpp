/*
 * Builds the About dialog: the program icon beside a bold version line and a wrapped credit line,
 * the drawn About picture below, then an OK button that accepts. The picture's label sits in a
 * plain holder widget that only has a fixed height. The layout sizes the holder, but the label
 * inside it is placed by hand, so centreBitmap places it again after every show and every resize.
 */
#include "viewer/core/aboutdlg.h"

#include "viewer/core/artwork.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavion {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dialog100"));
    setWindowTitle(QStringLiteral("About Tavion"));

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("idIcon"));
    icon->setPixmap(applicationIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    auto* version = new QLabel(QStringLiteral("Tavion - Version 2.33b"));
    version->setObjectName(QStringLiteral("idVersion"));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    auto* credit =
        new QLabel(QStringLiteral("This software is based in part in the work of the Independent JPEG Group"));
    credit->setObjectName(QStringLiteral("idCredit"));
    credit->setWordWrap(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(version);
    texts->addWidget(credit);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(texts, 1);

    // The picture keeps its top and size; its left edge is set when the dialog is shown.
    auto* picture = new QWidget;
    // aboutBitmap paints at the screen's pixel ratio, so every size here comes from the
    // device-independent size (300 by 84 logical pixels), not from the pixel size.
    const QPixmap artwork = aboutBitmap();
    picture->setFixedHeight(artwork.deviceIndependentSize().toSize().height());
    bitmap_ = new QLabel(picture);
    bitmap_->setObjectName(QStringLiteral("id141"));
    bitmap_->setPixmap(artwork);
    bitmap_->setFixedSize(artwork.deviceIndependentSize().toSize());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addWidget(picture);
    layout->addWidget(buttons);
    // The minimum width is the picture's width plus 40, which is 340 for the 300-pixel picture;
    // the starting width is at least 380.
    setMinimumWidth(artwork.deviceIndependentSize().toSize().width() + 40);
    resize(sizeHint().expandedTo(QSize(380, 0)));
}

void CAboutDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreBitmap();
}

void CAboutDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    centreBitmap();
}

void CAboutDlg::centreBitmap() {
    // Centred across the whole dialog, not its margins: the picture's holder spans the layout's
    // width, so the offset is taken from the dialog's own width.
    QWidget* holder = bitmap_->parentWidget();
    // Example: a 380-wide dialog and a 300-wide label give 40. If the holder starts 11 pixels in
    // from the dialog's edge, the label moves to x = 29 inside the holder.
    const int dialogLeft = (width() - bitmap_->width()) / 2;
    bitmap_->move(dialogLeft - holder->x(), 0);
}

} // namespace tavion
