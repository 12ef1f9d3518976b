// How the library tells the user why an operation gave nothing: one message box naming the
// reason; the caller only sees 0.
#pragma once

#include <QString>

namespace calder {

void reportFailure(const QString& reason);

} // namespace calder
