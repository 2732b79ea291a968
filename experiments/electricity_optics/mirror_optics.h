// The mirror equation in double precision: 1/u + 1/v = 1/f, with the magnification -v/u. An object
// at the focal point (within 1e-6) or at or behind the pole forms no image.
#pragma once

#include <limits>

namespace lab::electricity_optics {

struct MirrorOptics {
    static constexpr double Epsilon = 1e-6;

    struct Result {
        double ImageDistance = std::numeric_limits<double>::infinity();
        double Magnification = 0.0;
        // A real image forms in front of the mirror (v > 0); a virtual one behind it.
        bool IsReal = true;
        bool IsValid = false;

        static constexpr Result Invalid() { return {}; }
    };

    static Result Solve(double objectDistance, double focalLength);
    static double Defocus(double screenDistance, double imageDistance) {
        return screenDistance - imageDistance;
    }
};

}  // namespace lab::electricity_optics
