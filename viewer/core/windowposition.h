// The main window's remembered place, section "Position": the last rectangle it had while
// neither maximised nor minimised, and whether it was last maximised.
#pragma once

#include <QRect>

namespace platform {
class Profile;
}

namespace tavion {

enum class WindowState { Normal, Maximized, Minimized };

class WindowPosition {
public:
    // Reads "Left", "Top", "Right", "Bottom" and "Zoomed" (0 when missing).
    static WindowPosition load(const platform::Profile& profile);
    // Writes "Zoomed", "Top", "Bottom", "Left", "Right".
    void save(platform::Profile& profile) const;

    // The rectangle to start with; empty on a first run (no width stored), when the window
    // system places the window itself.
    QRect startRect() const;
    const QRect& rect() const { return rect_; }
    bool zoomed() const { return zoomed_; }

    // A move or size change of the window, with its state at that moment.
    void moved(WindowState state, const QRect& rect);
    void resized(WindowState state, const QRect& rect);
    // The rectangle the window will have when it is restored, as the window system keeps it.
    void restored(const QRect& rect) { rect_ = rect; }

private:
    QRect rect_;
    bool zoomed_ = false;
};

} // namespace tavion
