// The axial CT series of the head phantom.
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

// 256 pixels of 0.9 mm make a field of 230.4 mm, the reconstruction diameter written below.
constexpr int kSize = 256;
constexpr double kPixelSpacing = 0.9;
constexpr double kSliceThickness = 5.0;
// Stored value = HU - intercept, so 0 HU is stored as 1024 and 40 HU as 1064.
constexpr int kRescaleIntercept = -1024;
// Stored value outside the reconstruction circle, as scanners write it (-3024 HU).
constexpr int kPaddingValue = -2000;

const Series kCtSeries{1, "CT", "Head phantom axial 5 mm", UID_CTImageStorage, true};

} // namespace

std::unique_ptr<DcmDataset> makeCtSlice(int slice) {
    auto ds = std::make_unique<DcmDataset>();
    // Instance numbers count from 1: slice 0 is instance 1.
    const int instance = slice + 1;
    putCommonModules(*ds, kCtStudy, kCtSeries, instance);

    // The centre of the first pixel: -128 × 0.9 + 0.45 = -114.75 mm, so pixel centres run
    // symmetrically from -114.75 to +114.75.
    const double first = -(kSize / 2.0) * kPixelSpacing + kPixelSpacing / 2.0;
    // Slices are 5 mm apart, the same as their thickness, and centred so that the middle of the
    // stack lies at z = 0.
    const double z = -(kCtSlices / 2.0 - 0.5) * kSliceThickness + slice * kSliceThickness;
    const std::string position =
        decimalString(first) + "\\" + decimalString(first) + "\\" + decimalString(z);

    putString(*ds, DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL");
    putString(*ds, DCM_AcquisitionNumber, "1");
    putString(*ds, DCM_AcquisitionDate, kCtStudy.date);
    putString(*ds, DCM_AcquisitionTime, kCtStudy.time);
    putString(*ds, DCM_BodyPartExamined, "HEAD");
    putString(*ds, DCM_PatientPosition, "HFS");
    putString(*ds, DCM_ScanOptions, "AXIAL");
    putString(*ds, DCM_KVP, "120");
    putString(*ds, DCM_DataCollectionDiameter, "250");
    putString(*ds, DCM_ReconstructionDiameter, decimalString(kSize * kPixelSpacing));
    putString(*ds, DCM_GantryDetectorTilt, "0");
    putString(*ds, DCM_TableHeight, "150");
    putString(*ds, DCM_RotationDirection, "CW");
    putString(*ds, DCM_XRayTubeCurrent, "200");
    putString(*ds, DCM_ConvolutionKernel, "STANDARD");

    putString(*ds, DCM_ImagePositionPatient, position);
    putString(*ds, DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    putString(*ds, DCM_SliceThickness, decimalString(kSliceThickness));
    putString(*ds, DCM_SliceLocation, decimalString(z));
    putString(*ds, DCM_PixelSpacing,
              decimalString(kPixelSpacing) + "\\" + decimalString(kPixelSpacing));

    putPixelFormat(*ds, {kSize, kSize, 1, "MONOCHROME2", 16, 16, 1, 0});
    putString(*ds, DCM_RescaleIntercept, std::to_string(kRescaleIntercept));
    putString(*ds, DCM_RescaleSlope, "1");
    putString(*ds, DCM_RescaleType, "HU");
    // Centres and widths pair by position: centre 40, width 80 for BRAIN and centre 400, width
    // 2000 for BONE, both in Hounsfield units after rescale.
    putString(*ds, DCM_WindowCenter, "40\\400");
    putString(*ds, DCM_WindowWidth, "80\\2000");
    putString(*ds, DCM_WindowCenterWidthExplanation, "BRAIN\\BONE");
    putSint16(*ds, DCM_PixelPaddingValue, kPaddingValue);

    const Vec3 rowDir{1.0, 0.0, 0.0};
    const Vec3 colDir{0.0, 1.0, 0.0};
    const double radius = kSize * kPixelSpacing / 2.0;
    std::vector<std::uint16_t> pixels(kSize * kSize);
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            const Vec3 centre{first + c * kPixelSpacing, first + r * kPixelSpacing, z};
            int stored = kPaddingValue;
            // Only pixels whose centre lies inside the circle of radius 115.2 mm get phantom
            // values; the corners keep the padding value.
            if (std::hypot(centre[0], centre[1]) < radius) {
                const double hu = pixelMean(centre, rowDir, colDir, kPixelSpacing, hounsfieldUnits);
                const double noise = 4.0 * (noiseAt(1, slice, r, c) + noiseAt(2, slice, r, c));
                // Rounded HU minus the intercept: 40 HU becomes stored 1064.
                stored = static_cast<int>(std::lround(hu + noise)) - kRescaleIntercept;
            }
            // Clamped to the int16 range and then reinterpreted as uint16 for the word buffer: the
            // padding value -2000 is held as 63536.
            const auto value = static_cast<std::int16_t>(std::clamp(stored, -32768, 32767));
            pixels[r * kSize + c] = static_cast<std::uint16_t>(value);
        }
    }
    putPixelData(*ds, pixels);
    return ds;
}

} // namespace korva::samplestudy
