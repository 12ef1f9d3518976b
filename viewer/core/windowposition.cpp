/*
 * Converts the main window's place to and from the Position section of a profile. Only
 * Normal-state events update the remembered rectangle, so a maximised or minimised geometry never
 * replaces it, while the zoomed flag follows the last size change. startRect refuses rectangles
 * without area, so they are never used to open the window.
 */
#include "viewer/core/windowposition.h"

#include "platform/profile.h"

namespace tavion {

namespace {
const QString kSection = QStringLiteral("Position");
}

WindowPosition WindowPosition::load(const platform::Profile& profile) {
    WindowPosition position;
    const int left = profile.readInt(kSection, "Left", 0);
    const int top = profile.readInt(kSection, "Top", 0);
    const int right = profile.readInt(kSection, "Right", 0);
    const int bottom = profile.readInt(kSection, "Bottom", 0);
    // Right and Bottom are treated as exclusive edges: Left 10 and Right 810 give width 800.
    // Missing keys give 0 and hence an empty rectangle.
    position.rect_ = QRect(QPoint(left, top), QSize(right - left, bottom - top));
    position.zoomed_ = profile.readInt(kSection, "Zoomed", 0) != 0;
    return position;
}

void WindowPosition::save(platform::Profile& profile) const {
    profile.writeInt(kSection, "Zoomed", zoomed_ ? 1 : 0);
    profile.writeInt(kSection, "Top", rect_.top());
    // The code writes top + height instead of QRect::bottom(), which is one less, so a save
    // followed by a load keeps the same size.
    profile.writeInt(kSection, "Bottom", rect_.top() + rect_.height());
    profile.writeInt(kSection, "Left", rect_.left());
    profile.writeInt(kSection, "Right", rect_.left() + rect_.width());
}

QRect WindowPosition::startRect() const {
    // A stored rectangle without width (or a damaged one) is no place to open a window.
    if (rect_.width() <= 0 || rect_.height() <= 0)
        return {};
    return rect_;
}

void WindowPosition::moved(WindowState state, const QRect& rect) {
    if (state == WindowState::Normal)
        rect_ = rect;
}

void WindowPosition::resized(WindowState state, const QRect& rect) {
    switch (state) {
    case WindowState::Normal:
        rect_ = rect;
        zoomed_ = false;
        break;
    case WindowState::Maximized:
        // Maximising leaves rect_ alone, so the last normal rectangle is what gets saved and
        // restored.
        zoomed_ = true;
        break;
    case WindowState::Minimized:
        zoomed_ = false;
        break;
    }
}

} // namespace tavion
