#include "queryretrieve/dialogs/rowappearance.h"

#include "queryretrieve/dialogs/qnrstrings.h"
#include "queryretrieve/engine/recordlist.h"

#include <cstdio>
#include <cstring>

namespace fendra::dialogs {

using engine::fieldText;

QString displayDate(const char* date) {
    // strnlen stops at 19, so a field with no terminator is read no further. "12345678" becomes
    // "56/78/34", and "1234" becomes "//34".
    const std::size_t length = strnlen(date, 19);
    if (length == 0 || std::strcmp(date, "00000000") == 0)
        return QStringLiteral("?");
    // Short values keep what they have rather than reading past their end.
    const QString value = QString::fromLatin1(date, static_cast<int>(length));
    return value.mid(4, 2) + "/" + value.mid(6, 2) + "/" + value.mid(2, 2);
}

std::optional<int> imageNumberValue(const char* text) {
    int value = 0;
    // %d skips leading blanks and stops at the first non-digit. "12a" gives 12, while "abc" or an
    // empty text gives nothing.
    if (std::sscanf(text, "%d", &value) != 1)
        return std::nullopt;
    return value;
}

QStringList studyCells(const StudyRecord& study) {
    // The four cells come in the order of kStudyCellWidths. The birthdate label is the kBirthdate
    // string with its "%s" replaced.
    return {QString::fromLatin1(fieldText(study.patientName).c_str()),
            qnrString(kBirthdate).replace("%s", displayDate(study.birthDate)),
            QStringLiteral("Date: ") + displayDate(study.studyDate),
            QString::fromLatin1(fieldText(study.studyDescription).c_str())};
}

QString seriesText(const SeriesRecord& series) {
    return "[" + QString::fromLatin1(fieldText(series.modality).c_str()) + "]";
}

QString imageText(const ImageRecord& image) {
    const std::optional<int> number = imageNumberValue(image.imageNumber);
    if (!number)
        return QStringLiteral("Image ???");
    // %03d pads to at least three digits: 7 gives "Image 007" and 1234 gives "Image 1234".
    return QString::asprintf("Image %03d", *number);
}

RowColours rowColours(const char* sex, bool selected) {
    const QColor white(255, 255, 255);
    QColor ink(0, 0, 128);
    QColor selectedBackground(0, 0, 128);
    // Only exactly "F" or "O" changes the colours. "FEMALE" or an empty sex keeps the navy
    // default.
    if (sex[0] == 'F' && sex[1] == '\0') {
        ink = QColor(255, 0, 192);
        selectedBackground = QColor(192, 0, 128);
    } else if (sex[0] == 'O' && sex[1] == '\0') {
        ink = QColor(64, 64, 64);
        selectedBackground = ink;
    }
    // A selected row shows white text on its sex's selected background; an unselected row shows
    // its ink on white.
    if (selected)
        return {white, selectedBackground};
    return {ink, white};
}

} // namespace fendra::dialogs
