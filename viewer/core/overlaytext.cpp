/*
 * Builds the overlay's text lines at fixed heights and the cine bar's filled width; the window
 * line appears only for grayscale images, and CT levels are shifted back into Hounsfield units
 * before they are shown.
 */
#include "overlaytext.h"

namespace tavion {

std::vector<OverlayLine> overlayLines(const OverlayFacts& facts) {
    std::vector<OverlayLine> lines;
    lines.push_back({10, facts.patientName});
    if (facts.grayscale) {
        const bool ct = facts.modality == QLatin1String("CT");
        // Example: a CT stored level of 1064 is shown as "[HU] W: ... L: 40"; other modalities
        // show the level unchanged.
        const long level = ct ? facts.windowLevel - kCtStoredOffset : facts.windowLevel;
        lines.push_back({25, QStringLiteral("%1W: %2 L: %3")
                                 .arg(ct ? QStringLiteral("[HU] ") : QString())
                                 .arg(facts.windowWidth)
                                 .arg(level)});
    }
    lines.push_back({40, QStringLiteral("%1  %2/%3")
                             .arg(facts.modality)
                             .arg(facts.currentFrame + 1)
                             .arg(facts.frameCount)});
    return lines;
}

int progressBarFill(int currentFrame, int frameCount) {
    if (frameCount <= 0)
        return 0;
    // Rounds to the nearest pixel: frame 0 of 4 gives 1 * 50 / 4 + 0.5 = 13, and the last frame
    // always fills all 50.
    return static_cast<int>((currentFrame + 1) * 50.0 / frameCount + 0.5);
}

} // namespace tavion
