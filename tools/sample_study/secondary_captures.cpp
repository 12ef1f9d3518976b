// The secondary captures: a grey test pattern (in both monochrome senses) and a palette image.
#include "head_phantom.h"
#include "sample_catalogue.h"
#include "sample_images.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <algorithm>
#include <stdexcept>

namespace korva::samplestudy {
namespace {

// patternValue assumes 256 columns: its ramp and step wedge reach exactly 255 at column 255.
constexpr int kSize = 256;
// There is one palette entry for every 8-bit pixel value, 0 to 255.
constexpr int kPaletteEntries = 256;

// Both series belong to study 4 and have no frame of reference, because captures have no patient
// geometry.
const Series kPatternSeries{1, "OT", "Grey test patterns", UID_SecondaryCaptureImageStorage, false};
const Series kPaletteSeries{2, "OT", "Hot iron colour map", UID_SecondaryCaptureImageStorage,
                            false};

// The capture date and time are copied from the study, so the capture matches the study's own
// timing.
void putCaptureModules(DcmDataset& ds, const Series& series, int instance) {
    putCommonModules(ds, kScStudy, series, instance);
    putString(ds, DCM_ImageLaterality, "U"); // unpaired: no body part at all
    putString(ds, DCM_ImageType, "DERIVED\\SECONDARY");
    putString(ds, DCM_PatientOrientation, "");
    putString(ds, DCM_ConversionType, "WSD");
    putString(ds, DCM_SecondaryCaptureDeviceManufacturer, "Korva");
    putString(ds, DCM_SecondaryCaptureDeviceManufacturerModelName, "korva-sample-study");
    putString(ds, DCM_SecondaryCaptureDeviceSoftwareVersions, "2.33");
    putString(ds, DCM_DateOfSecondaryCapture, kScStudy.date);
    putString(ds, DCM_TimeOfSecondaryCapture, kScStudy.time);
}

// A ramp with a step wedge, a grid, a checkerboard, 5% and 95% contrast squares and line pairs.
int patternValue(int r, int c) {
    // Step wedge, rows 16 to 47: 16 steps of 17, from 0 at columns 0 to 15 up to 255 at columns
    // 240 to 255. Tests run in order and the first match wins.
    if (r >= 16 && r < 48)
        return (c / 16) * 17;
    if (r >= 208 && r < 240) {
        // Line pairs whose period doubles every 64 columns: 1 pixel at columns 0 to 63, then 2, 4
        // and 8 pixels.
        const int period = 1 << (c / 64);
        return (c / period) % 2 ? 255 : 0;
    }
    // A 96-pixel checkerboard of 16-pixel squares, alternating 192 and 64.
    if (r >= 80 && r < 176 && c >= 80 && c < 176)
        return ((r / 16) + (c / 16)) % 2 ? 192 : 64;
    // An 8-pixel square of 13 (about 5% of 255) on black; the one to its right is 242 on white.
    if (r >= 60 && r < 76 && c >= 20 && c < 36)
        return (r >= 64 && r < 72 && c >= 24 && c < 32) ? 13 : 0;
    if (r >= 60 && r < 76 && c >= 220 && c < 236)
        return (r >= 64 && r < 72 && c >= 224 && c < 232) ? 242 : 255;
    // Grid lines of 128 every 32 pixels in rows 48 to 207. They appear only where no earlier
    // region matched.
    if (r >= 48 && r < 208 && (r % 32 == 0 || c % 32 == 0))
        return 128;
    // Anywhere else, a horizontal ramp equal to the column.
    return c;
}

std::vector<std::uint16_t> hotIronChannel(int offset) {
    std::vector<std::uint16_t> table(kPaletteEntries);
    for (int i = 0; i < kPaletteEntries; ++i)
        table[i] = static_cast<std::uint16_t>(std::clamp(3 * i - offset, 0, 255) * 257);
    return table;
}

} // namespace

std::unique_ptr<DcmDataset> makeTestPattern(bool monochrome1) {
    auto ds = std::make_unique<DcmDataset>();
    // MONOCHROME2 is instance 1 and MONOCHROME1 is instance 2, so the two share the series without
    // clashing UIDs.
    putCaptureModules(*ds, kPatternSeries, monochrome1 ? 2 : 1);
    putPixelFormat(*ds, {kSize, kSize, 1, monochrome1 ? "MONOCHROME1" : "MONOCHROME2", 8, 8, 0, 0});
    std::vector<std::uint8_t> pixels(kSize * kSize);
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            const int value = patternValue(r, c);
            // The inversion makes both variants display the same picture.
            pixels[r * kSize + c] = static_cast<std::uint8_t>(monochrome1 ? 255 - value : value);
        }
    }
    putPixelData(*ds, pixels);
    return ds;
}

std::unique_ptr<DcmDataset> makePaletteImage() {
    auto ds = std::make_unique<DcmDataset>();
    putCaptureModules(*ds, kPaletteSeries, 1);
    putPixelFormat(*ds, {kSize, kSize, 1, "PALETTE COLOR", 8, 8, 0, 0});
    // The descriptor gives 256 entries, a first mapped pixel value of 0 and 16 bits per entry,
    // which matches the tables' 257 scaling.
    const std::vector<std::uint16_t> descriptor{kPaletteEntries, 0, 16};
    putUint16s(*ds, DCM_RedPaletteColorLookupTableDescriptor, descriptor);
    putUint16s(*ds, DCM_GreenPaletteColorLookupTableDescriptor, descriptor);
    putUint16s(*ds, DCM_BluePaletteColorLookupTableDescriptor, descriptor);
    const auto putTable = [&ds](const DcmTagKey& tag, const std::vector<std::uint16_t>& table) {
        if (ds->putAndInsertUint16Array(tag, table.data(), kPaletteEntries).bad())
            throw std::runtime_error("cannot set a palette table");
    };
    putTable(DCM_RedPaletteColorLookupTableData, hotIronChannel(0));
    putTable(DCM_GreenPaletteColorLookupTableData, hotIronChannel(255));
    putTable(DCM_BluePaletteColorLookupTableData, hotIronChannel(510));

    // An axial cut through the phantom at 240 mm across, with a colour bar along the right edge.
    const double spacing = 240.0 / kSize;
    // Spacing is 240 / 256 = 0.9375 mm, so the first pixel centre is at -120 + 0.46875 =
    // -119.53125 mm.
    const double first = -120.0 + spacing / 2.0;
    const Vec3 rowDir{1.0, 0.0, 0.0};
    const Vec3 colDir{0.0, 1.0, 0.0};
    std::vector<std::uint8_t> pixels(kSize * kSize);
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            // The 16-column bar shows index 255 at the top, falling to 0 at the bottom row.
            int index = kPaletteEntries - 1 - r;
            if (c < kSize - 16) {
                // The cut lies in the axial plane z = 10 mm; rows run towards the back, along +y.
                const Vec3 centre{first + c * spacing, first + r * spacing, 10.0};
                const double hu = pixelMean(centre, rowDir, colDir, spacing, hounsfieldUnits);
                // This maps -100 HU to index 0 and 1300 HU to 255. Brain at 40 HU gives 140 * 255
                // / 1400 = 25.5, truncated to 25, and bone at 1200 HU gives 236. Air clamps to 0.
                index = std::clamp(static_cast<int>((hu + 100.0) * 255.0 / 1400.0), 0, 255);
            }
            pixels[r * kSize + c] = static_cast<std::uint8_t>(index);
        }
    }
    putPixelData(*ds, pixels);
    return ds;
}

} // namespace korva::samplestudy
