/*
 * Holds the secondary capture values. The constructor reads each one from the settings section
 * with its default, and fileName starts as the last exported file. keepOpenAfterOk writes every
 * value back under the same keys, so the next dialog starts from this export. caption decorates
 * the window title, chooseFile runs the save-file prompt, and seriesUid and imageUid append the
 * series and image numbers to the study UID.
 */
#include "viewer/browsers/seccapturemodel.h"

#include "platform/ui.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/fileask.h"
#include "viewer/core/viewerservices.h"

namespace tavion {
namespace {

// The section name is converted once and shared by every read and write.
const QString kSection = QString::fromLatin1(kSettingsSection);

} // namespace

// fileName is initialised from lastExport, which works only because lastExport is declared earlier
// in the class and is therefore already set.
SecCaptureModel::SecCaptureModel(const platform::Profile& profile)
    : male(profile.readInt(kSection, QStringLiteral("LastPatientsSex"), 1) != 0),
      lastExport(profile.readString(kSection, QStringLiteral("LastExportedFile"), {})),
      modality(profile.readString(kSection, QStringLiteral("LastModality"), QStringLiteral("OT"))),
      birthDate(profile.readString(kSection, QStringLiteral("LastPatientsBirthDate"),
                                   QStringLiteral("00000000"))),
      patientId(
          profile.readString(kSection, QStringLiteral("LastPatientsId"), QStringLiteral("PATID"))),
      imageNumber(profile.readInt(kSection, QStringLiteral("LastImageNumber"), 1)),
      seriesNumber(profile.readInt(kSection, QStringLiteral("LastSeriesNumber"), 1)),
      patientName(profile.readString(kSection, QStringLiteral("LastPatientsName"), {})),
      studyUid(
          profile.readString(kSection, QStringLiteral("LastStudyUID"), QStringLiteral("1.2.8559"))),
      forceMono(profile.readInt(kSection, QStringLiteral("LastBForceMono"), 0) != 0),
      fileName(lastExport),
      compress(profile.readInt(kSection, QStringLiteral("LastBCompress"), 0) != 0) {}

QString SecCaptureModel::caption(const QString& templateCaption) const {
    // A note of "CT" turns "Set your Secondary Capture Parameters" into "Set your Secondary
    // Capture Parameters [CT]"; an empty note still adds " []".
    return templateCaption + QStringLiteral(" [") + captionNote + QStringLiteral("]");
}

bool SecCaptureModel::chooseFile() {
    QString path = fileName;
    QString directory;
    // A zero answer leaves fileName as it was and reports that no file was chosen.
    if (askFileNamePair(path, directory, false, QStringLiteral("Save dataset file in..."),
                        QStringLiteral("Destination file *.dcm"), QStringLiteral("*.dcm"), 1) == 0)
        return false;
    fileName = path;
    return true;
}

bool SecCaptureModel::keepOpenAfterOk(platform::Profile& profile) {
    // The question is asked only when fileName equals lastExport exactly, case included. Yes
    // returns before anything is written; No falls through and saves the values.
    if (fileName == lastExport &&
        platform::ui().messageBox(QString::fromLatin1(kTextSameFileQuestion),
                                  QString::fromLatin1(kProgramName), platform::Buttons::YesNo,
                                  platform::Icon::Question, viewerMainWindow()) == platform::IDYES)
        return true;
    profile.writeString(kSection, QStringLiteral("LastPatientsName"), patientName);
    profile.writeString(kSection, QStringLiteral("LastPatientsBirthDate"), birthDate);
    profile.writeString(kSection, QStringLiteral("LastPatientsId"), patientId);
    profile.writeString(kSection, QStringLiteral("LastStudyUID"), studyUid);
    profile.writeInt(kSection, QStringLiteral("LastPatientsSex"), male ? 1 : 0);
    profile.writeString(kSection, QStringLiteral("LastModality"), modality);
    profile.writeInt(kSection, QStringLiteral("LastImageNumber"), imageNumber);
    profile.writeInt(kSection, QStringLiteral("LastSeriesNumber"), seriesNumber);
    profile.writeInt(kSection, QStringLiteral("LastBForceMono"), forceMono ? 1 : 0);
    profile.writeInt(kSection, QStringLiteral("LastBCompress"), compress ? 1 : 0);
    // The file written here is read back as lastExport, and becomes the starting fileName, the
    // next time the model is built.
    profile.writeString(kSection, QStringLiteral("LastExportedFile"), fileName);
    return false;
}

QString SecCaptureModel::seriesUid() const {
    return QStringLiteral("%1.%2").arg(studyUid).arg(seriesNumber);
}

QString SecCaptureModel::imageUid() const {
    return QStringLiteral("%1.%2.%3").arg(studyUid).arg(seriesNumber).arg(imageNumber);
}

} // namespace tavion
