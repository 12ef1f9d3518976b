// The tray program's log: each message goes whole to standard output (the session log) and,
// shaped for the log window, to the window's thread through a queued signal.
#pragma once

#include "providerlog.h"

#include <QObject>
#include <QString>
#include <mutex>

namespace nimbre {

class WindowLog : public QObject, public ProviderLog {
    Q_OBJECT
public:
    void write(const std::string& message) override;

    // What the window shows of one message: at most 1020 characters, a message that ends a line
    // still ending it.
    static QString windowText(const std::string& message);

signals:
    void appended(const QString& text);

private:
    std::mutex mutex_;
};

} // namespace nimbre
