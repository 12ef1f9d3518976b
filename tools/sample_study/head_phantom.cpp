#include "head_phantom.h"

#include <array>
#include <cmath>
#include <numbers>

namespace korva::samplestudy {
namespace {

// Half the length of the head's long axis: the unit of the ellipsoid table below.
constexpr double kScaleMm = 95.0;

struct Ellipsoid {
    double cx, cy, cz; // centre, in units of kScaleMm; +cy is towards the face
    double ax, ay, az; // semi-axes
    double angleDeg;   // rotation about the head's long (z) axis
    Tissue tissue;
};

// The 3D Shepp-Logan layout, with a frontal sinus added so that an air window has something to
// show.
constexpr std::array<Ellipsoid, 12> kEllipsoids{{
    {0.0, 0.0, 0.0, 0.72, 0.95, 0.84, 0.0, Tissue::Scalp},
    {0.0, 0.0, 0.0, 0.69, 0.92, 0.81, 0.0, Tissue::Bone},
    {0.0, -0.0184, 0.0, 0.6624, 0.874, 0.78, 0.0, Tissue::Brain},
    {0.22, 0.0, 0.0, 0.11, 0.31, 0.22, -18.0, Tissue::Csf},
    {-0.22, 0.0, 0.0, 0.16, 0.41, 0.28, 18.0, Tissue::Csf},
    {0.0, 0.35, -0.15, 0.21, 0.25, 0.41, 0.0, Tissue::DenseMatter},
    {0.0, 0.1, 0.25, 0.046, 0.046, 0.05, 0.0, Tissue::Lesion},
    {0.0, -0.1, 0.25, 0.046, 0.046, 0.05, 0.0, Tissue::Lesion},
    {-0.08, -0.605, 0.0, 0.046, 0.023, 0.05, 0.0, Tissue::Lesion},
    {0.0, -0.605, 0.0, 0.023, 0.023, 0.02, 0.0, Tissue::Lesion},
    {0.06, -0.605, 0.0, 0.023, 0.046, 0.02, 0.0, Tissue::Lesion},
    {0.0, 0.83, -0.45, 0.16, 0.06, 0.12, 0.0, Tissue::Air},
}};

bool contains(const Ellipsoid& e, double u, double v, double w) {
    const double angle = e.angleDeg * std::numbers::pi / 180.0;
    const double du = u - e.cx;
    const double dv = v - e.cy;
    const double ru = du * std::cos(angle) + dv * std::sin(angle);
    const double rv = -du * std::sin(angle) + dv * std::cos(angle);
    const double dw = w - e.cz;
    return (ru * ru) / (e.ax * e.ax) + (rv * rv) / (e.ay * e.ay) + (dw * dw) / (e.az * e.az) <= 1.0;
}

} // namespace

Tissue tissueAt(double x, double y, double z) {
    // The face looks towards -y in patient coordinates, +v in the table.
    const double u = x / kScaleMm;
    const double v = -y / kScaleMm;
    const double w = z / kScaleMm;
    Tissue tissue = Tissue::Air;
    for (const Ellipsoid& e : kEllipsoids) {
        if (contains(e, u, v, w))
            tissue = e.tissue;
    }
    return tissue;
}

int hounsfieldUnits(Tissue tissue) {
    switch (tissue) {
    case Tissue::Air:
        return -1000;
    case Tissue::Scalp:
        return 60;
    case Tissue::Bone:
        return 1200;
    case Tissue::Brain:
        return 40;
    case Tissue::Csf:
        return 8;
    case Tissue::DenseMatter:
        return 55;
    case Tissue::Lesion:
        return 75;
    }
    return -1000;
}

int mrSignal(Tissue tissue) {
    switch (tissue) {
    case Tissue::Air:
        return 0;
    case Tissue::Scalp:
        return 2600;
    case Tissue::Bone:
        return 250;
    case Tissue::Brain:
        return 1500;
    case Tissue::Csf:
        return 420;
    case Tissue::DenseMatter:
        return 1800;
    case Tissue::Lesion:
        return 3300;
    }
    return 0;
}

} // namespace korva::samplestudy

namespace korva::samplestudy {

double pixelMean(const Vec3& centre, const Vec3& rowDir, const Vec3& colDir, double spacing,
                 int (*valueOf)(Tissue)) {
    double sum = 0.0;
    for (double a : {-0.25, 0.25}) {
        for (double b : {-0.25, 0.25}) {
            double p[3];
            for (int i = 0; i < 3; ++i)
                p[i] = centre[i] + (a * rowDir[i] + b * colDir[i]) * spacing;
            sum += valueOf(tissueAt(p[0], p[1], p[2]));
        }
    }
    return sum / 4.0;
}

} // namespace korva::samplestudy
