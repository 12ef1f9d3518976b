/*
 * Builds the read-only Image Information dialog from an ImageInformation. Each text becomes a
 * selectable label in a form, and one OK button closes the dialog by accepting it.
 */
#include "imageinfodlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavion {

CImageInfoDlg::CImageInfoDlg(const ImageInformation& information, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("id132"));
    setWindowTitle(QStringLiteral("Image Information"));
    auto* form = new QFormLayout;
    const auto addRow = [&](int id, const char* label, const QString& text) {
        auto* value = new QLabel(text);
        // Each value label is named "id" plus its control number, e.g. "id1006" for the image
        // number, so it can be found by name.
        value->setObjectName(QStringLiteral("id%1").arg(id));
        // Selectable but not editable, so the values can be copied but not changed.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromLatin1(label), value);
    };
    addRow(1006, "Image Number :", information.frames);
    addRow(1007, "Dimensions :", information.dimensions);
    addRow(1008, "Corrected size :", information.correctedSize);
    addRow(1022, "Bits Per Pixel :", information.bitsPerPixel);
    addRow(1005, "Photometric Interpretation :", information.photometric);
    addRow(1002, "Encoded :", information.encoded);
    addRow(1004, "Lossy JPEG :", information.lossyJpeg);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    // Only `accepted` is connected, since the box has no Cancel button.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

} // namespace tavion
