// The text listing of an image file's data set, written by the data-set library.
#pragma once

#include <QString>

namespace tavion {

// False when the file cannot be read as a data set or the listing cannot be written.
bool dumpDataSet(const QString& imagePath, const QString& textPath);

} // namespace tavion
