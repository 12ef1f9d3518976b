// The coronal MR series of the head phantom.
#include "deterministic_noise.h"
#include "head_phantom.h"
#include "sample_catalogue.h"
#include "sample_images.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <algorithm>
#include <cmath>

namespace korva::samplestudy {
namespace {

// The image has 256 by 256 pixels at 0.9 mm each, which gives a field of view of 230.4 mm.
constexpr int kSize = 256;
constexpr double kPixelSpacing = 0.9;
constexpr double kSliceThickness = 6.0;
// Slices are 6 mm thick with centres 20 mm apart, so 14 mm gaps lie between them.
constexpr double kSliceSpacing = 20.0;
// 4095 is 2^12 - 1, the largest value the 12 stored bits can hold.
constexpr int kMaxSignal = 4095; // 12 bits stored

// Series 1 of the MR study, with a frame of reference, so the slices share the study's patient
// coordinates.
const Series kMrSeries{1, "MR", "Head phantom coronal T1 SE", UID_MRImageStorage, true};

} // namespace

std::unique_ptr<DcmDataset> makeMrSlice(int slice) {
    auto ds = std::make_unique<DcmDataset>();
    // Instance numbers run from 1 to kMrSlices, one per slice.
    putCommonModules(*ds, kMrStudy, kMrSeries, slice + 1);

    // Rows run from the top of the head downwards, columns towards the patient's left.
    const double first = -(kSize / 2.0) * kPixelSpacing + kPixelSpacing / 2.0;
    // Slices are centred on y = 0. With 6 slices, slice 0 is at -(3 - 0.5) * 20 = -50 mm, the
    // frontmost, and slice 5 is at +50 mm.
    const double y = -(kMrSlices / 2.0 - 0.5) * kSliceSpacing + slice * kSliceSpacing;
    const std::string position =
        decimalString(first) + "\\" + decimalString(y) + "\\" + decimalString(-first);

    putString(*ds, DCM_ImageType, "ORIGINAL\\PRIMARY\\OTHER");
    putString(*ds, DCM_AcquisitionNumber, "1");
    putString(*ds, DCM_BodyPartExamined, "HEAD");
    putString(*ds, DCM_PatientPosition, "HFS");
    putString(*ds, DCM_ScanningSequence, "SE");
    putString(*ds, DCM_SequenceVariant, "NONE");
    putString(*ds, DCM_ScanOptions, "");
    putString(*ds, DCM_MRAcquisitionType, "2D");
    putString(*ds, DCM_SequenceName, "se2d1");
    putString(*ds, DCM_RepetitionTime, "500");
    putString(*ds, DCM_EchoTime, "15");
    putString(*ds, DCM_EchoTrainLength, "1");
    putString(*ds, DCM_NumberOfAverages, "1");
    putString(*ds, DCM_ImagingFrequency, "63.87");
    putString(*ds, DCM_ImagedNucleus, "1H");
    putString(*ds, DCM_EchoNumbers, "1");
    putString(*ds, DCM_MagneticFieldStrength, "1.5");
    putString(*ds, DCM_SpacingBetweenSlices, decimalString(kSliceSpacing));
    putString(*ds, DCM_FlipAngle, "90");

    putString(*ds, DCM_ImagePositionPatient, position);
    // The row direction (1,0,0) runs towards the patient's left and the column direction (0,0,-1)
    // runs towards the feet, matching rowDir and colDir below.
    putString(*ds, DCM_ImageOrientationPatient, "1\\0\\0\\0\\0\\-1");
    putString(*ds, DCM_SliceThickness, decimalString(kSliceThickness));
    putString(*ds, DCM_SliceLocation, decimalString(y));
    putString(*ds, DCM_PixelSpacing,
              decimalString(kPixelSpacing) + "\\" + decimalString(kPixelSpacing));

    // Unsigned 16-bit words with 12 bits stored, which is why kMaxSignal is the upper clamp.
    putPixelFormat(*ds, {kSize, kSize, 1, "MONOCHROME2", 16, 12, 0, 0});
    // Centre 1500 and width 3000 span 0 to 3000 and cover every tissue signal except the 3300
    // lesion, which shows as white.
    putString(*ds, DCM_WindowCenter, "1500");
    putString(*ds, DCM_WindowWidth, "3000");

    const Vec3 rowDir{1.0, 0.0, 0.0};
    const Vec3 colDir{0.0, 0.0, -1.0};
    std::vector<std::uint16_t> pixels(kSize * kSize);
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            // For r = 0, c = 0 this is (-114.75, y, 114.75), the same point as Image Position
            // (Patient).
            const Vec3 centre{first + c * kPixelSpacing, y, -first - r * kPixelSpacing};
            const double signal = pixelMean(centre, rowDir, colDir, kPixelSpacing, mrSignal);
            // Magnitude images never go below zero, so the noise floor stays positive.
            const double noisy = std::fabs(signal + 30.0 * noiseAt(3, slice, r, c));
            // The value is rounded and then clamped to 0..4095; the brightest tissue, 3300 + 30,
            // stays within range.
            pixels[r * kSize + c] = static_cast<std::uint16_t>(
                std::clamp(static_cast<int>(std::lround(noisy)), 0, kMaxSignal));
        }
    }
    putPixelData(*ds, pixels);
    return ds;
}

} // namespace korva::samplestudy
