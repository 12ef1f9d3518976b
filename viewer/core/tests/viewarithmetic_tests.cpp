// The arithmetic behind the view's tools: windowing drag, zoom steps, the overlay texts and the
// window a preset gives.
#include "viewer/core/overlaytext.h"
#include "viewer/core/presetwindow.h"
#include "viewer/core/windowingdrag.h"
#include "viewer/core/zoomstep.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tavion {
namespace {

TEST(WindowingDrag, FollowsTheMouseTenfoldWithShiftAndStopsAtZero) {
    struct Case {
        QPoint to;
        bool shift;
        Window expected;
    };
    const WindowingDrag drag(QPoint(100, 100), Window{400, 1064});
    const Case cases[] = {
        {{90, 130}, true, {700, 964}},   // 30 down, 10 left with Shift: +300 / -100
        {{90, 130}, false, {430, 1054}}, // the same without Shift
        {{100, 100}, false, {400, 1064}},
        {{100, -400}, false, {0, 1064}},      // the width stops at 0
        {{-1000, 100}, true, {400, 0}},       // the level stops at 0
        {{5000, 5000}, true, {49400, 50064}}, // no upper limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(drag.windowAt(c.to, c.shift), c.expected) << c.to.x() << "," << c.to.y();
}

TEST(ZoomStep, StepsByTheFactorWithoutLimits) {
    const double twice = zoomAfter(ZoomCommand::In, zoomAfter(ZoomCommand::In, 1.0, 150), 150);
    EXPECT_DOUBLE_EQ(twice, 2.25);
    EXPECT_DOUBLE_EQ(zoomAfter(ZoomCommand::Out, twice, 150), 1.5);
    EXPECT_DOUBLE_EQ(zoomAfter(ZoomCommand::None, twice, 150), 1.0);
    EXPECT_DOUBLE_EQ(zoomAfter(ZoomCommand::Out, 0.5, 250), 0.2);
}

QStringList texts(const OverlayFacts& facts) {
    QStringList lines;
    for (const OverlayLine& line : overlayLines(facts))
        lines << QStringLiteral("%1:%2").arg(line.y).arg(line.text);
    return lines;
}

TEST(OverlayText, ShowsCtLevelsInHounsfieldUnitsAndNoWindowForColour) {
    EXPECT_EQ(texts({"KORVA^PHANTOM", "CT", true, 400, 1064, 0, 24}),
              QStringList({"10:KORVA^PHANTOM", "25:[HU] W: 400 L: 40", "40:CT  1/24"}));
    EXPECT_EQ(texts({"unknown patient", "MR", true, 300, 150, 5, 6}),
              QStringList({"10:unknown patient", "25:W: 300 L: 150", "40:MR  6/6"}));
    // Only exactly "CT" is shifted.
    EXPECT_EQ(texts({"P", "ct", true, 400, 1064, 0, 1})[1], "25:W: 400 L: 1064");
    EXPECT_EQ(texts({"KORVA^ECHO", "US", false, 0, 0, 2, 30}),
              QStringList({"10:KORVA^ECHO", "40:US  3/30"}));
}

TEST(OverlayText, ProgressBarFillsFiftyPixelsAtTheLastFrame) {
    EXPECT_EQ(progressBarFill(0, 3), 17);
    EXPECT_EQ(progressBarFill(1, 3), 33);
    EXPECT_EQ(progressBarFill(2, 3), 50);
    EXPECT_EQ(progressBarFill(0, 0), 0);
}

TEST(PresetWindow, ShiftsCtLevelsAndSpansTheWholeRangeForDefault) {
    EXPECT_EQ(presetWindow(400, 40, "CT", 0, 4095), (Window{400, 1064}));
    EXPECT_EQ(presetWindow(2000, -500, "CT", 0, 4095), (Window{2000, 524}));
    EXPECT_EQ(presetWindow(100, 50, "MR", 0, 4095), (Window{100, 50}));
    EXPECT_EQ(presetWindow(0, 0, "CT", 0, 4095), (Window{4095, 2047}));
    EXPECT_EQ(presetWindow(0, 0, "MR", 100, 301), (Window{201, 200}));
    // Only one of the two being zero is an ordinary preset.
    EXPECT_EQ(presetWindow(0, 40, "CT", 0, 4095), (Window{0, 1064}));
}

} // namespace
} // namespace tavion
