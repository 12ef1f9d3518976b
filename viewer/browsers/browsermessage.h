// The browsers' message boxes: the viewer's title, one OK button, the exclamation icon.
#pragma once

#include <QString>

namespace tavion {

void showBrowserMessage(const QString& text);

} // namespace tavion
