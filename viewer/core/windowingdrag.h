// Window width and level during a right-button drag: moving down widens the window, moving
// right raises the level, Shift multiplies the motion by ten, and neither value goes below 0.
#pragma once

#include <QPoint>

namespace tavion {

struct Window {
    long width = 0;
    long level = 0;
    friend bool operator==(const Window&, const Window&) = default;
};

class WindowingDrag {
public:
    WindowingDrag(QPoint start, Window startWindow) : start_(start), startWindow_(startWindow) {}

    // The window for the mouse at `point`.
    Window windowAt(QPoint point, bool shiftHeld) const;

private:
    QPoint start_;
    Window startWindow_;
};

} // namespace tavion
