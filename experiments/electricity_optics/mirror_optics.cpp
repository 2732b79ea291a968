/*
 * Solves for the image distance and magnification; for example, u = 3 and f = 2 give v = 6 and
 * magnification -2.
 */
#include "experiments/electricity_optics/mirror_optics.h"

#include <cmath>

namespace lab::electricity_optics {

MirrorOptics::Result MirrorOptics::Solve(double u, double f) {
    if (u <= Epsilon || std::fabs(u - f) < Epsilon) return Result::Invalid();
    const double v = u * f / (u - f);
    return {v, -v / u, v > 0.0, true};
}

}  // namespace lab::electricity_optics
