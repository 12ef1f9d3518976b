// The library's own session log "logfiles/Fendra-log.txt" below the program directory, opened
// when the library is loaded and closed when it is unloaded. The host program sends its own
// standard output to its own log, so the engine writes into this log's streams instead.
#include "queryretrieve/engine/enginesettings.h"

#include "platform/programdir.h"
#include "platform/sessionlog.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QThread>

namespace fendra::engine {

namespace {

platform::SessionLog* libraryLog = nullptr;

// The engine may run on the query dialog's worker; message boxes belong to the user-interface
// thread. The box is queued there rather than waited for, so that a host whose user-interface
// thread waits for the operation cannot deadlock.
void showEngineMessage(const char* text, const char* title) {
    const auto show = [message = QString::fromLatin1(text), caption = QString::fromLatin1(title)] {
        platform::ui().messageBox(message, caption, platform::Buttons::Ok, platform::Icon::Warning);
    };
    QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread())
        QMetaObject::invokeMethod(application, show, Qt::QueuedConnection);
    else
        show();
}

__attribute__((constructor)) void openLibraryLog() {
    settings().showMessage = showEngineMessage;
    libraryLog = new platform::SessionLog;
    const std::string path = platform::dataDirectory("Fendra32") + "/logfiles/Fendra-log.txt";
    // Without its log the library still runs; its lines then go to the standard streams.
    if (!libraryLog->open(path, platform::SessionLog::Mode::OwnStream, true))
        return;
    libraryLog->writeHeader(56, "* Fendra32 Session : ");
    settings().out = libraryLog->out();
    settings().err = libraryLog->err();
}

__attribute__((destructor)) void closeLibraryLog() {
    settings().out = nullptr;
    settings().err = nullptr;
    libraryLog->close();
    delete libraryLog;
    libraryLog = nullptr;
}

} // namespace

} // namespace fendra::engine
