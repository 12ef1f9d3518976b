// The text overlay of a view: the patient name, the window (CT levels shown in Hounsfield
// units), and the modality with the frame position. Each line is drawn at x = 10 and its y.
#pragma once

#include <QString>
#include <vector>

namespace tavion {

struct OverlayLine {
    int y = 0;
    QString text;
};

struct OverlayFacts {
    QString patientName;
    QString modality;
    bool grayscale = false;
    long windowWidth = 0;
    long windowLevel = 0;
    int currentFrame = 0; // 0-based
    int frameCount = 0;
};

// Stored CT values are Hounsfield units offset by this much.
inline constexpr long kCtStoredOffset = 1024;

std::vector<OverlayLine> overlayLines(const OverlayFacts& facts);

// Width in pixels of the filled part of the 50-pixel cine progress bar.
int progressBarFill(int currentFrame, int frameCount);

} // namespace tavion
