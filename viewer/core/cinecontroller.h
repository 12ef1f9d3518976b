// Cine playback of a multi-frame image without the widget: the current frame, the four step
// commands and their enabling, the movie's frame choice (a loop, or a back-and-forth sweep),
// and the frame interval with its speed commands and speed drag. The view owns the timers and
// draws; this class only decides.
#pragma once

namespace tavion {

// The interval no speed change goes below: the system timer is finer than this everywhere.
inline constexpr int kMinimumFrameInterval = 40;
inline constexpr int kInitialFrameInterval = 80;

class CineController {
public:
    CineController(int frameCount, bool movieBack);

    int frameCount() const { return frameCount_; }
    int currentFrame() const { return current_; }
    bool running() const { return running_; }
    bool movieBack() const { return movieBack_; }
    int interval() const { return interval_; }
    bool speedDragging() const { return speedDrag_; }

    // First, Previous, Next, Last (command numbers): enabled state, and the frame they go to.
    bool stepEnabled(int command, bool busy) const;
    // Sets the current frame for an enabled step command; false for a disabled or unknown one.
    bool applyStep(int command, bool busy);
    // Moves to `frame` from outside the commands (wheel, keys); false when out of range or
    // while the movie runs.
    bool goTo(int frame);

    bool movieEnabled(bool busy) const { return !busy && frameCount_ >= 2; }
    bool movieBackEnabled(bool busy) const { return movieEnabled(busy); }
    bool speedOnEnabled(bool busy) const { return !busy && running_ && interval_ > 55; }
    bool speedOffEnabled(bool busy) const { return !busy && running_; }

    void start();
    void stop();
    void setMovieBack(bool on) { movieBack_ = on; }

    // The frame the movie shows next, which becomes the current one. Only while running.
    int advance();

    // Speed On / Off: 5 ms less (only above 55 ms) or more; false when nothing changed.
    bool speedOn();
    bool speedOff();

    // The speed drag: the interval follows the mouse, half a millisecond per pixel, down slows.
    void beginSpeedDrag(int y);
    // The new interval for the mouse at `y`; never below the minimum.
    int dragSpeedTo(int y);
    void endSpeedDrag() { speedDrag_ = false; }

private:
    int frameCount_;
    int current_ = 0;
    bool running_ = false;
    bool movieBack_;
    int direction_ = 1;
    int interval_ = kInitialFrameInterval;
    bool speedDrag_ = false;
    int dragStartInterval_ = 0;
    int dragStartY_ = 0;

    // Where an enabled step command goes; -1 when it is disabled.
    int stepTarget(int command, bool busy) const;
};

} // namespace tavion
