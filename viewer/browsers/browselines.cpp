/*
 * Builds the text lines the browsers show for patients, studies, series and images, plus the image
 * count. Stored YYYYMMDD dates are shown day first, and long file names are shortened. Counts and
 * numbers use zero-padded %03d inside brackets, so lines align.
 */
#include "viewer/browsers/browselines.h"

namespace tavion {

// "12345678" is shown as "78/56/34". Any length other than 8 shows "00/00/00".
QString shownDate(const QString& storedDate) {
    if (storedDate.size() != 8) {
        return QStringLiteral("00/00/00");
    }
    return storedDate.mid(6, 2) + u'/' + storedDate.mid(4, 2) + u'/' + storedDate.mid(2, 2);
}

QString shownFileName(const QString& fileName) {
    // Shortened names are exactly 20 characters (8 + 4 + 8), the width the image lines justify to.
    if (fileName.size() < 20) {
        return fileName;
    }
    return fileName.left(8) + QStringLiteral("....") + fileName.right(8);
}

QString patientLine(const CBrowsePatient& patient) {
    return patient.name;
}

QString studyLine(const CBrowseStudy& study) {
    return QStringLiteral(" [%1] \t %2 \t %3")
        .arg(study.modality, shownDate(study.date), study.manufacturer);
}

QString seriesLine(const CBrowseSeries& series) {
    // 7 images give "[007 images] ".
    return QString::asprintf("[%03d images] ", int(series.images.size())) + series.description;
}

QString diskImageLine(const CBrowseImage& image) {
    // The suffix is added only for 2 or more frames, so single-frame lines end at the size.
    const QString frames =
        image.frames < 2 ? QString() : QString::asprintf("x%d frames", image.frames);
    return QString::asprintf("[%03d] ", image.imageNumber) +
           shownFileName(image.fileName).leftJustified(20) + QStringLiteral("\t ") +
           image.photometric.leftJustified(10) + QStringLiteral(" \t ") +
           QString::asprintf("%dx%d", image.columns, image.rows) + frames;
}

QString dicomDirImageLine(const CBrowseImage& image) {
    return QString::asprintf("[%03d] ", image.imageNumber) +
           shownFileName(image.fileName).leftJustified(20);
}

QString imageCountText(int images, bool found) {
    // 1 gives "1 image" and 3 with found gives "3 images found". 0 gives "0 image".
    return QString::asprintf("%d image%s%s", images, images > 1 ? "s" : "", found ? " found" : "");
}

} // namespace tavion
