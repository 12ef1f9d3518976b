// Cine playback decisions: the frames a movie shows, the step commands, the speed.
#include "viewer/core/cinecontroller.h"
#include "viewer/core/commandids.h"

#include <gtest/gtest.h>
#include <vector>

namespace tavion {
namespace {

// Drives CineController directly, with no view. moviePath starts a three-frame controller and
// records what each advance() returns, so the tests can pin looping against back-and-forth order.
// The tests also check the direction after a restart, and the step commands' enabled state and
// effect while stopped, playing or busy. The last two tests follow the frame interval through the
// speed commands and a mouse drag. Frames start at 0, so First and Previous begin disabled.
std::vector<int> moviePath(bool movieBack, int steps) {
    CineController cine(3, movieBack);
    cine.start();
    std::vector<int> frames;
    for (int i = 0; i < steps; ++i)
        frames.push_back(cine.advance());
    return frames;
}

TEST(CineController, LoopsOrSweepsBackAndForthShowingEachEndOnce) {
    EXPECT_EQ(moviePath(false, 4), (std::vector<int>{1, 2, 0, 1}));
    // A sweep turns at each end without showing that end twice: 1, 2, then back 1, 0, then forward
    // 1.
    EXPECT_EQ(moviePath(true, 5), (std::vector<int>{1, 2, 1, 0, 1}));
}

TEST(CineController, StartsForwardAgainAfterARestart) {
    CineController cine(3, true);
    cine.start();
    cine.advance();
    cine.advance();
    // After 1 and 2 the third advance turns back to 1. Stop then start resets the direction, so
    // the next advance goes forward from frame 1 to 2.
    EXPECT_EQ(cine.advance(), 1); // going back
    cine.stop();
    cine.start();
    EXPECT_EQ(cine.advance(), 2);
}

TEST(CineController, StepCommandsFollowTheFrameAndAreOffWhilePlayingOrBusy) {
    CineController cine(3, true);
    EXPECT_FALSE(cine.stepEnabled(CmdFirstImage, false));
    EXPECT_FALSE(cine.stepEnabled(CmdPreviousImage, false));
    EXPECT_TRUE(cine.stepEnabled(CmdNextImage, false));
    EXPECT_TRUE(cine.stepEnabled(CmdLastImage, false));
    // The second argument marks the document as busy, which turns the step commands off.
    EXPECT_FALSE(cine.stepEnabled(CmdNextImage, true));

    EXPECT_TRUE(cine.applyStep(CmdLastImage, false));
    EXPECT_EQ(cine.currentFrame(), 2);
    // At the last frame Next is refused, and the frame stays 2.
    EXPECT_FALSE(cine.applyStep(CmdNextImage, false));
    EXPECT_TRUE(cine.applyStep(CmdPreviousImage, false));
    EXPECT_EQ(cine.currentFrame(), 1);

    cine.start();
    for (int command : {CmdFirstImage, CmdPreviousImage, CmdNextImage, CmdLastImage})
        EXPECT_FALSE(cine.stepEnabled(command, false)) << command;
    // Jumping to a frame is refused while the movie plays and allowed again once it stops.
    EXPECT_FALSE(cine.goTo(0));
    cine.stop();
    EXPECT_TRUE(cine.goTo(0));
}

TEST(CineController, SingleFrameImagesHaveNoMovie) {
    for (int frames : {0, 1}) {
        CineController cine(frames, true);
        EXPECT_FALSE(cine.movieEnabled(false));
        EXPECT_FALSE(cine.movieBackEnabled(false));
        for (int command : {CmdFirstImage, CmdPreviousImage, CmdNextImage, CmdLastImage})
            EXPECT_FALSE(cine.stepEnabled(command, false));
    }
    EXPECT_TRUE(CineController(2, true).movieEnabled(false));
    EXPECT_FALSE(CineController(2, true).movieEnabled(true));
}

TEST(CineController, SpeedOnFiveTimesFromEightyThenOff) {
    CineController cine(3, false);
    EXPECT_FALSE(cine.speedOnEnabled(false)); // not playing
    EXPECT_FALSE(cine.speedOffEnabled(false));
    cine.start();
    std::vector<int> intervals;
    while (cine.speedOnEnabled(false)) {
        ASSERT_TRUE(cine.speedOn());
        intervals.push_back(cine.interval());
    }
    // The interval starts at 80, and each speedOn takes off 5. Five steps reach 55, after which
    // speedOn is disabled and refused.
    EXPECT_EQ(intervals, (std::vector<int>{75, 70, 65, 60, 55}));
    EXPECT_FALSE(cine.speedOn());
    EXPECT_TRUE(cine.speedOff());
    // speedOff adds 5 back: 55 becomes 60.
    EXPECT_EQ(cine.interval(), 60);
    EXPECT_FALSE(cine.speedOnEnabled(true));
}

TEST(CineController, SpeedDragFollowsHalfThePixelsAndStopsAtTheMinimum) {
    CineController cine(3, false);
    cine.start();
    cine.beginSpeedDrag(300);
    EXPECT_TRUE(cine.speedDragging());
    EXPECT_EQ(cine.dragSpeedTo(341), 100); // down slows: 80 + 41 / 2
    // The point 270 is 30 pixels above the start at 300, so half of 30 comes off: 80 − 15 = 65.
    EXPECT_EQ(cine.dragSpeedTo(270), 65);
    EXPECT_EQ(cine.dragSpeedTo(200), kMinimumFrameInterval); // 100 up
    cine.endSpeedDrag();
    EXPECT_FALSE(cine.speedDragging());
    EXPECT_EQ(cine.interval(), kMinimumFrameInterval);
}

} // namespace
} // namespace tavion
