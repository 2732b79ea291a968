// The concave mirror's optical axis: a frame on the mirror whose forward is the axis and whose up
// is the direction across it, with its origin at the mirror's pole. Distances along it are read and
// drawn in the axis object's own units: a world z scale of 2 halves a distance read from positions
// and doubles one drawn from a distance.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"

namespace lab::electricity_optics {

class OpticalAxis : public engine::Component {
  public:
    // Unset: the axis object itself.
    engine::Ref<engine::Transform> mirrorPole;

    engine::Vector3 Origin() const;
    engine::Vector3 Forward() const { return transform().forward(); }
    engine::Vector3 Transverse() const { return transform().up(); }
    // The world scale along the axis (z) and across it (y); 1 where it is 0.
    float ForwardScale() const;
    float TransverseScale() const;

    double SignedDistanceAlongAxis(engine::Vector3 worldPoint) const;
    engine::Vector3 PointAtDistance(double signedDistance) const;
    double SignedTransverseOffset(engine::Vector3 worldPoint) const;

    void Reset();

    static void Describe(engine::Fields<OpticalAxis>& f);
};

}  // namespace lab::electricity_optics
