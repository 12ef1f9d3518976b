/*
 * Shows a modal chooser between uncompressed frames and Motion JPEG with a quality from 1 to 100.
 * It is prefilled from a function-local static holding the last accepted choice, which starts as
 * Motion JPEG at 75. The quality box is enabled only while Motion JPEG is selected; this is
 * updated on every selection change and once before the dialog opens. Accepting writes the choice
 * into the static and returns it. Cancelling returns nothing and leaves the remembered choice as
 * it was.
 */
#include "compressordialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace platform {
namespace {

CompressorChoice& lastChoice() {
    static CompressorChoice choice{kMotionJpegHandler, 75};
    return choice;
}

} // namespace

std::optional<CompressorChoice> showCompressorDialog(QWidget* owner) {
    QDialog dialog(owner);
    dialog.setObjectName("compressorChooser");
    dialog.setWindowTitle(QObject::tr("Video Compression"));

    auto* compressors = new QComboBox(&dialog);
    compressors->setObjectName("compressorList");
    compressors->addItem("Full Frames (Uncompressed)", kFullFramesHandler);
    compressors->addItem("Motion JPEG", kMotionJpegHandler);
    // findData gives -1 when the remembered handler is not listed, and that leaves no item
    // selected.
    compressors->setCurrentIndex(compressors->findData(lastChoice().handler));

    auto* quality = new QSpinBox(&dialog);
    quality->setObjectName("qualitySpin");
    quality->setRange(1, 100);
    quality->setValue(lastChoice().quality);
    const auto showQuality = [compressors, quality] {
        quality->setEnabled(compressors->currentData().toUInt() == kMotionJpegHandler);
    };
    QObject::connect(compressors, &QComboBox::currentIndexChanged, quality, showQuality);
    showQuality();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QFormLayout(&dialog);
    layout->addRow(QObject::tr("Compressor:"), compressors);
    layout->addRow(QObject::tr("Compression Quality:"), quality);
    layout->addRow(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    lastChoice() = {compressors->currentData().toUInt(), quality->value()};
    return lastChoice();
}

} // namespace platform
