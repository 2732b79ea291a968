/*
 * Measures world points along and across the mirror's axis and turns a distance back into a world
 * point. The reads divide by the world scale and PointAtDistance multiplies by it, so the two undo
 * each other: with a z scale of 4, a point 2 units ahead reads 0.5, and 0.5 gives back that point.
 */
#include "experiments/electricity_optics/optical_axis.h"

namespace lab::electricity_optics {

namespace {

double Dot(engine::Vector3 a, engine::Vector3 b) {
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

// Keeps the divisions below from dividing by zero; a negative scale passes through and flips the
// sign of the result.
float OneWhereZero(float scale) {
    return scale == 0.0f ? 1.0f : scale;
}

}  // namespace

void OpticalAxis::Describe(engine::Fields<OpticalAxis>& f) {
    f.Field("mirrorPole", &OpticalAxis::mirrorPole);
    f.Operation("Reset", &OpticalAxis::Reset);
}

engine::Vector3 OpticalAxis::Origin() const {
    return mirrorPole ? mirrorPole->position() : transform().position();
}

float OpticalAxis::ForwardScale() const {
    return OneWhereZero(transform().lossyScale().z);
}

float OpticalAxis::TransverseScale() const {
    return OneWhereZero(transform().lossyScale().y);
}

double OpticalAxis::SignedDistanceAlongAxis(engine::Vector3 worldPoint) const {
    return Dot(worldPoint - Origin(), Forward()) / ForwardScale();
}

engine::Vector3 OpticalAxis::PointAtDistance(double signedDistance) const {
    return Origin() + Forward() * static_cast<float>(ForwardScale() * signedDistance);
}

double OpticalAxis::SignedTransverseOffset(engine::Vector3 worldPoint) const {
    const engine::Vector3 offset = worldPoint - Origin();
    const engine::Vector3 across = offset - Forward() * static_cast<float>(Dot(offset, Forward()));
    return Dot(across, Transverse()) / TransverseScale();
}

void OpticalAxis::Reset() {
    mirrorPole = &transform();
}

}  // namespace lab::electricity_optics
