// What the dialogs' widget tests share: finding controls by number, waiting for the event loop,
// and the screenshots saved when KORVA_SCREENSHOT_DIR is set.
#pragma once

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <functional>

namespace tavion::test {

template <class Control> Control* control(QWidget* dialog, int number)
{
    return dialog->findChild<Control*>(QStringLiteral("id%1").arg(number));
}

// Handles events until `done` holds; false when it did not within the time-out.
inline bool processEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

inline void saveScreenshot(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    window->grab().save(dir + QStringLiteral("/tavion32-") + name + QStringLiteral(".png"));
}

} // namespace tavion::test
