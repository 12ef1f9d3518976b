// The texts a document takes from its file, and the names it proposes: the patient name and
// modality shown by the overlay and the status bar, and the dump file beside the image.
#pragma once

#include <QString>

namespace tavion {

// The stored name, or "unknown patient" when there is none.
QString patientNameText(const QString& stored);
// The stored modality without trailing blanks, or "??" when nothing is left.
QString modalityText(const QString& stored);

// The image path with its extension replaced by ".dmp" (appended when the name has none).
QString proposedDumpFileName(const QString& imagePath);

// The dump confirmation question for `textPath`.
QString dumpSuccessQuestion(const QString& textPath);

} // namespace tavion
