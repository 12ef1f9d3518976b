/*
 * Decides cine playback: which frame each step command reaches, how a running movie moves on (a
 * loop or a back-and-forth sweep) and how the frame interval changes by command or mouse drag.
 * stepTarget is the single rule behind both enabling and applying a step.
 */
#include "cinecontroller.h"

#include "commandids.h"

#include <algorithm>

namespace tavion {

CineController::CineController(int frameCount, bool movieBack)
    : frameCount_(std::max(frameCount, 0)), movieBack_(movieBack) {}

int CineController::stepTarget(int command, bool busy) const {
    // While busy, while the movie runs, or with fewer than two frames, every step is disabled.
    if (busy || running_ || frameCount_ < 2)
        return -1;
    const int last = frameCount_ - 1;
    switch (command) {
    case CmdFirstImage:
        return current_ != 0 ? 0 : -1;
    case CmdPreviousImage:
        return current_ > 0 ? current_ - 1 : -1;
    case CmdNextImage:
        return current_ < last ? current_ + 1 : -1;
    case CmdLastImage:
        return current_ != last ? last : -1;
    default:
        return -1;
    }
}

bool CineController::stepEnabled(int command, bool busy) const {
    return stepTarget(command, busy) >= 0;
}

bool CineController::applyStep(int command, bool busy) {
    const int target = stepTarget(command, busy);
    if (target < 0)
        return false;
    current_ = target;
    return true;
}

bool CineController::goTo(int frame) {
    if (running_ || frame < 0 || frame >= frameCount_ || frame == current_)
        return false;
    current_ = frame;
    return true;
}

void CineController::start() {
    running_ = true;
    direction_ = 1;
}

void CineController::stop() {
    running_ = false;
    speedDrag_ = false;
}

int CineController::advance() {
    if (!running_ || frameCount_ == 0)
        return current_;
    const int last = frameCount_ - 1;
    if (!movieBack_) {
        // Plain loop: with 4 frames, frame 3 wraps to 0.
        current_ = current_ < last ? current_ + 1 : 0;
    } else if (direction_ > 0) {
        if (current_ < last) {
            ++current_;
        } else {
            // The sweep turns at the end: with 4 frames, 3 goes to 2 and the direction becomes -1;
            // the max keeps a one-frame movie at 0.
            direction_ = -1;
            current_ = std::max(current_ - 1, 0);
        }
    } else {
        if (current_ > 0) {
            --current_;
        } else {
            direction_ = 1;
            current_ = std::min(current_ + 1, last);
        }
    }
    return current_;
}

bool CineController::speedOn() {
    if (!speedOnEnabled(false))
        return false;
    // speedOnEnabled needs more than 55 ms, so this command never takes the interval below 51.
    interval_ -= 5;
    return true;
}

bool CineController::speedOff() {
    if (!running_)
        return false;
    interval_ += 5;
    return true;
}

void CineController::beginSpeedDrag(int y) {
    speedDrag_ = true;
    dragStartInterval_ = interval_;
    dragStartY_ = y;
}

int CineController::dragSpeedTo(int y) {
    // Two pixels make one millisecond, with integer division: from 80 ms, 21 pixels down gives 90;
    // 100 pixels up gives 30, raised to 40.
    interval_ = std::max(dragStartInterval_ + (y - dragStartY_) / 2, kMinimumFrameInterval);
    return interval_;
}

} // namespace tavion
