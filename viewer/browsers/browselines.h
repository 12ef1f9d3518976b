// The texts of the browsers' list lines and counters.
#pragma once

#include "viewer/browsers/browsetree.h"

#include <QString>

namespace tavion {

// "dd/mm/yy" from a stored YYYYMMDD date, "00/00/00" for any date not 8 characters long.
QString shownDate(const QString& storedDate);
// The file name when shorter than 20 characters, else its first 8, "...." and its last 8.
QString shownFileName(const QString& fileName);

QString patientLine(const CBrowsePatient& patient);
QString studyLine(const CBrowseStudy& study);
QString seriesLine(const CBrowseSeries& series);
// The disk browser's image line, with photometric interpretation, size and frames.
QString diskImageLine(const CBrowseImage& image);
// The DICOMDIR browser's image line: number and file name only.
QString dicomDirImageLine(const CBrowseImage& image);

// "%d image%s", with "s" above 1; `found` adds " found" (the count while reading).
QString imageCountText(int images, bool found);

} // namespace tavion
