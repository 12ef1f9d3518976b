/*
 * Loads and installs the dialogs' translation file. setLanguage builds "Fendra<code>.qm" and loads
 * it from the directory of the loaded library that holds this code. On success it replaces the
 * single translator kept in a function-local Language, first removing the old one from the
 * application it was installed in. installLanguage puts the kept translator into the current
 * application at most once per application, so a later call does the work once an application
 * exists.
 */
#include "queryretrieve/dialogs/language.h"

#include "platform/ui.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTranslator>
#include <dlfcn.h>
#include <memory>
#include <string>

namespace fendra::dialogs {

namespace {

// The whole file name, as the resource library name was, stays within this many characters.
const std::size_t kMaxFileNameLength = 255;

struct Language {
    std::unique_ptr<QTranslator> translator;
    // Translators belong to one application; a later one gets them installed again.
    QPointer<QCoreApplication> installedIn;
};

Language& language() {
    static Language current;
    return current;
}

QString libraryDirectory() {
    Dl_info info{};
    // dladdr on one of this library's own functions yields the loaded library's path; if that
    // fails, the current directory is searched instead.
    if (dladdr(reinterpret_cast<const void*>(&libraryDirectory), &info) == 0 || !info.dli_fname)
        return QStringLiteral(".");
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

void setLanguage(const char* code) {
    const std::string text = code ? code : "";
    const std::string fileName = "Fendra" + text + ".qm";
    auto translator = std::make_unique<QTranslator>();
    // A code containing '/' or a name longer than the limit counts as a load failure, so only file
    // names in the library directory are tried.
    const bool sane = fileName.size() <= kMaxFileNameLength && text.find('/') == std::string::npos;
    if (!sane || !translator->load(QString::fromLocal8Bit(fileName.c_str()), libraryDirectory())) {
        const QString message = QStringLiteral("Can't set load QnR resources for language <%1> !")
                                    .arg(QString::fromLocal8Bit(text.c_str()));
        platform::ui().messageBox(message, QStringLiteral("Fendra32"), platform::Buttons::Ok,
                                  platform::Icon::Warning);
        return;
    }
    Language& current = language();
    // The old translator is removed only from the application it went into; if that application is
    // gone, the QPointer is null and nothing is removed.
    if (current.installedIn && current.installedIn == QCoreApplication::instance())
        QCoreApplication::removeTranslator(current.translator.get());
    current.translator = std::move(translator);
    // Cleared so that installLanguage installs the new translator even into the same application.
    current.installedIn = nullptr;
    installLanguage();
}

void installLanguage() {
    Language& current = language();
    QCoreApplication* application = QCoreApplication::instance();
    // Nothing loaded, no application yet, or already installed in this one: return, and a later
    // call after an application appears installs it then.
    if (!current.translator || !application || current.installedIn == application)
        return;
    if (QCoreApplication::installTranslator(current.translator.get()))
        current.installedIn = application;
}

} // namespace fendra::dialogs
