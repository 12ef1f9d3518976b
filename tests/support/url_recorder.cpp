/*
 * Hands every listed scheme's desktop URL opens to this object's open slot, and takes those
 * handlers away again on destruction.
 */
#include "url_recorder.h"

#include <QDesktopServices>

namespace korva::test {

UrlRecorder::UrlRecorder(const QStringList& schemes) : schemes_(schemes) {
    for (const QString& scheme : schemes_)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlRecorder::~UrlRecorder() {
    for (const QString& scheme : schemes_)
        QDesktopServices::unsetUrlHandler(scheme);
}

} // namespace korva::test
