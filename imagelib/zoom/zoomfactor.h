// Zoom factor rules shared by every resampler and by the image object's display sizes: the
// unity band around 1, and the length of a zoomed side.
#pragma once

// True for factors from 0.99 to 1.01 inclusive, which count as no zoom at all.
bool kvIsUnityZoom(double factor);

// trunc(length × factor + 0.5); 0 when the factor is not a positive finite number or the result
// does not fit in 16 bits, so that no caller allocates for a wrapped size.
unsigned short kvZoomedLength(unsigned short length, double factor);
