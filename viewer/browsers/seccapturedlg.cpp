/*
 * Builds the secondary capture dialog over a SecCaptureModel and moves values between the model
 * and the controls. The constructor lays out the fields, the preview, the file row and the warning
 * box, then calls showFields to copy the model into the controls. takeFields copies the controls
 * back into the model after checking the two integer fields. The "..." button and OK both call
 * takeFields first, so the model holds the edited values before chooseFile or keepOpenAfterOk
 * runs. SecCapturePreview paints the model's picture through the imaging library onto a device
 * context that wraps its painter.
 */
#include "viewer/browsers/seccapturedlg.h"

#include "imagelib/gravon32.h"
#include "platform/devicecontext.h"
#include "viewer/browsers/browsepreview.h"
#include "viewer/browsers/dialogcontrols.h"
#include "viewer/browsers/dialogfields.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/viewerservices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tavion {

SecCapturePreview::SecCapturePreview(void* picture, QWidget* parent)
    : QFrame(parent), picture_(picture) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFixedSize(200, 150);
}

void SecCapturePreview::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The two-pixel inset leaves the box frame drawn by QFrame visible around the black area.
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    painter.fillRect(inner, Qt::black);
    if (!picture_)
        return;
    const int w = kvGetDibWidth(picture_);
    const int h = kvGetDibHeight(picture_);
    // A picture with no positive size, or a frame too small to have an inner area, leaves only the
    // black fill.
    if (w <= 0 || h <= 0 || inner.isEmpty())
        return;
    platform::RECT destination = previewDestination(inner, w, h);
    platform::RECT source{0, 0, w, h};
    platform::DeviceContext dc(&painter, platform::DeviceKind::Screen);
    // A palette is made only when the device context accepts palettes, and it is deleted after
    // painting, so each paint builds its own.
    platform::HPALETTE palette = kvAcceptPalettes(&dc) ? kvMakeDibPalette(picture_) : nullptr;
    kvPaintDib(&dc, &destination, picture_, &source, palette);
    if (palette)
        platform::deletePalette(palette);
}

CSecCaptureDlg::CSecCaptureDlg(SecCaptureModel& model, platform::Profile& profile, QWidget* parent)
    : QDialog(parent), model_(model), profile_(profile),
      male_(numbered(new QCheckBox(QStringLiteral("Male")), 136)),
      lastExport_(numbered(new QLabel, 145)), modality_(numbered(new QLineEdit, 135)),
      birthDate_(numbered(new QLineEdit, 133)), patientId_(numbered(new QLineEdit, 138)),
      imageNumber_(numbered(new QLineEdit, 139)), seriesNumber_(numbered(new QLineEdit, 141)),
      patientName_(numbered(new QLineEdit, 132)), studyUid_(numbered(new QLineEdit, 140)),
      forceMono_(numbered(new QCheckBox(QStringLiteral("Force a Monochrome2 export")), 144)),
      fileName_(numbered(new QLineEdit, 1059)),
      compress_(numbered(new QCheckBox(QStringLiteral("JPEG Compression")), 1081)) {
    setObjectName(QStringLiteral("id147"));
    // The plain template title is set first so that windowTitle() can be read back and decorated
    // by the model at the end of the constructor.
    setWindowTitle(QString::fromLatin1(kSecCaptureCaption));

    auto* fields = new QGridLayout;
    int row = 0;
    // Puts the label in column 0, the field in column 1 with a minimum width of 200, and the
    // optional hint in column 2, then advances the row. For example, the patient name lands on row
    // 0 and the birth date on row 1.
    const auto addRow = [&](const char* label, QWidget* field, const char* hint) {
        fields->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        field->setMinimumWidth(200);
        fields->addWidget(field, row, 1);
        if (hint)
            fields->addWidget(new QLabel(QString::fromLatin1(hint)), row, 2);
        ++row;
    };
    addRow("Patient :", patientName_, "<-- Format NAME^Firstname");
    addRow("BirthDate :", birthDate_, "<-- Format: YYYYMMDD");
    addRow("Patient ID :", patientId_, nullptr);
    // The checkbox takes a row of its own in the field column, with no label.
    fields->addWidget(male_, row++, 1);
    addRow("Study UID:", studyUid_, nullptr);
    addRow("Series Number :", seriesNumber_, nullptr);
    addRow("Image Number :", imageNumber_, nullptr);
    fields->addWidget(new QLabel(QString::fromLatin1(kTextUidForm)), row++, 1, 1, 2);
    addRow("Modality :", modality_, "<--  eg : CT, MR, US, NM, ... (OT = Other)");
    fields->addWidget(forceMono_, row++, 1, 1, 2);
    fields->addWidget(compress_, row++, 1, 1, 2);

    // The preview keeps the picture pointer the model holds now; a later change to previewPicture
    // is not seen.
    auto* preview = numbered(new SecCapturePreview(model.previewPicture), 1062);
    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(preview, 0, Qt::AlignTop);

    auto* browse = numbered(new QPushButton(QStringLiteral("...")), 1060);
    // Without this, pressing Enter in a field could trigger the browse button instead of OK.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this] { chooseFile(); });
    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("Save as file :")));
    file->addWidget(fileName_, 1);
    file->addWidget(browse);

    auto* warning = new QGroupBox(QStringLiteral("Warning ! "));
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* warningText = new QVBoxLayout;
    warningText->addWidget(
        new QLabel(QStringLiteral("Initial values displayed concern the last export made !")));
    auto* exported = new QHBoxLayout;
    exported->addWidget(new QLabel(QStringLiteral("Export was made in :")));
    exported->addWidget(lastExport_, 1);
    warningText->addLayout(exported);
    auto* warningLayout = new QHBoxLayout(warning);
    warningLayout->addWidget(icon);
    warningLayout->addLayout(warningText, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(file);
    layout->addWidget(warning);
    layout->addWidget(okCancelButtons(this));

    // The caption is the template's with the caller's note, once the window is made.
    setWindowTitle(model.caption(windowTitle()));
    // Runs after all controls exist, so every pointer it writes to is already set.
    showFields();
}

void CSecCaptureDlg::showFields() {
    male_->setChecked(model_.male);
    lastExport_->setText(model_.lastExport);
    modality_->setText(model_.modality);
    birthDate_->setText(model_.birthDate);
    patientId_->setText(model_.patientId);
    imageNumber_->setText(QString::number(model_.imageNumber));
    seriesNumber_->setText(QString::number(model_.seriesNumber));
    patientName_->setText(model_.patientName);
    studyUid_->setText(model_.studyUid);
    forceMono_->setChecked(model_.forceMono);
    fileName_->setText(model_.fileName);
    compress_->setChecked(model_.compress);
}

bool CSecCaptureDlg::takeFields() {
    // Both integer fields are checked before anything is written, so a rejected entry such as
    // "12a" shows the message, selects the field's text and leaves the model unchanged.
    for (QLineEdit* field : {imageNumber_, seriesNumber_}) {
        if (!integerFieldValue(field->text())) {
            showViewerMessage(QString::fromLatin1(kTextEnterInteger));
            field->setFocus();
            field->selectAll();
            return false;
        }
    }
    model_.male = male_->isChecked();
    model_.modality = modality_->text();
    model_.birthDate = birthDate_->text();
    model_.patientId = patientId_->text();
    // The optional always holds a value here, because the loop above returned on any field without
    // an integer.
    model_.imageNumber = *integerFieldValue(imageNumber_->text());
    model_.seriesNumber = *integerFieldValue(seriesNumber_->text());
    model_.patientName = patientName_->text();
    model_.studyUid = studyUid_->text();
    model_.forceMono = forceMono_->isChecked();
    model_.fileName = fileName_->text();
    model_.compress = compress_->isChecked();
    return true;
}

void CSecCaptureDlg::chooseFile() {
    // An invalid integer field stops the file prompt, so chooseFile never runs on half-taken
    // values.
    if (!takeFields())
        return;
    if (model_.chooseFile())
        fileName_->setText(model_.fileName);
}

void CSecCaptureDlg::accept() {
    // takeFields runs first so the profile gets the edited values. When the user answers Yes to
    // the same-file question, the dialog stays open and nothing is written.
    if (!takeFields() || model_.keepOpenAfterOk(profile_))
        return;
    QDialog::accept();
}

bool runSecCaptureDialog(SecCaptureModel& model) {
    // The dialog lives on the stack with the main window as its parent; exec blocks until it
    // closes.
    CSecCaptureDlg dialog(model, profile(), viewerMainWindow());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace tavion
