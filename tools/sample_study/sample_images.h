// Builders of the sample objects: each returns a complete data set in native (uncompressed)
// pixel encoding, ready to be written or transcoded.
#pragma once

#include <dcmtk/dcmdata/dcdatset.h>

#include <memory>

namespace korva::samplestudy {

// Axial CT slice `slice` (0 = lowest) of the head phantom, 16-bit signed, Hounsfield units
// through Rescale Intercept -1024.
std::unique_ptr<DcmDataset> makeCtSlice(int slice);

// Coronal MR slice `slice` (0 = frontmost) of the head phantom, 12 of 16 bits unsigned.
std::unique_ptr<DcmDataset> makeMrSlice(int slice);

// RGB ultrasound cine loop of a beating chamber, colour-by-pixel or colour-by-plane.
std::unique_ptr<DcmDataset> makeUsCine(int instance, int frames, bool colourByPlane);

// 8-bit grey secondary capture of a test pattern; the MONOCHROME1 variant stores inverted
// values so that both display alike.
std::unique_ptr<DcmDataset> makeTestPattern(bool monochrome1);

// 8-bit PALETTE COLOR secondary capture: a phantom slice through a hot-iron colour map.
std::unique_ptr<DcmDataset> makePaletteImage();

} // namespace korva::samplestudy
