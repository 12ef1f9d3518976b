// The mathematical head phantom behind the sample CT and MR series: ellipsoids in the manner of
// Shepp and Logan, each painted with one tissue over the ones before it.
#pragma once

namespace korva::samplestudy {

enum class Tissue { Air, Scalp, Bone, Brain, Csf, DenseMatter, Lesion };

// Tissue at a patient position in mm (x towards the patient's left, y towards the back,
// z towards the head), with the head centred on the origin.
Tissue tissueAt(double x, double y, double z);

// Typical Hounsfield units of each tissue (air -1000, soft tissue about 40, bone above 1000).
int hounsfieldUnits(Tissue tissue);

// A T1-like MR signal of each tissue on a 12-bit scale.
int mrSignal(Tissue tissue);

} // namespace korva::samplestudy

namespace korva::samplestudy {

using Vec3 = double[3];

// Mean of `valueOf` over a 2x2 grid of points inside the square pixel centred on `centre`,
// whose sides run along the unit vectors `rowDir` and `colDir` and measure `spacing` mm;
// smooths the ellipsoid edges the way a real reconstruction would.
double pixelMean(const Vec3& centre, const Vec3& rowDir, const Vec3& colDir, double spacing,
                 int (*valueOf)(Tissue));

} // namespace korva::samplestudy
