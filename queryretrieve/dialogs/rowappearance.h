// What the owner-drawn rows of the query dialog show: the cell texts of study, series and
// image rows, the short date form, and the text and background colours of a row.
#pragma once

#include "queryretrieve/fendra32.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

namespace fendra::dialogs {

// YYYYMMDD as MM/DD/YY; "?" for an empty value or "00000000".
QString displayDate(const char* date);
// An Instance Number read as a decimal integer (leading blanks and sign allowed, trailing
// text ignored); nothing when it does not start with a number.
std::optional<int> imageNumberValue(const char* text);

// patientName, "Birthdate: ..", "Date: ..", studyDescription.
QStringList studyCells(const StudyRecord& study);
// "[CT]".
QString seriesText(const SeriesRecord& series);
// "Image 007", or "Image ???" when the number cannot be read.
QString imageText(const ImageRecord& image);

// Widths of the study cells in average character widths.
inline constexpr int kStudyCellWidths[] = {30, 30, 25, 256};
inline constexpr int kSingleCellWidth = 256;
inline constexpr int kRowHeight = 16;

struct RowColours {
    QColor text;
    QColor background;
};
// Study rows are coloured by sex ("F", "O", anything else); series and image rows pass an
// empty sex and take the default colours.
RowColours rowColours(const char* sex, bool selected);

} // namespace fendra::dialogs
