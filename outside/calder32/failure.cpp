/*
 * Writes the reason to standard error with a "Calder32:" prefix, then shows it in an error message
 * box that has a single OK button.
 */
#include "failure.h"

#include "platform/ui.h"

#include <cstdio>

namespace calder {

void reportFailure(const QString& reason) {
    std::fprintf(stderr, "Calder32: %s\n", reason.toLocal8Bit().constData());
    platform::ui().messageBox(reason, QStringLiteral("Calder32"), platform::Buttons::Ok,
                              platform::Icon::Error);
}

} // namespace calder
