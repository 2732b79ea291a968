/*
 * Turns the flask's dimensions into collision planes for the particle system on the same object.
 * Enabling the component finds or makes the plane children, places and turns them, hands them to
 * the collision module and sets the speed limit, in that order. The side list is the shared state:
 * its length, not `sides`, decides the angular spacing and how many side planes are handed over.
 * Nothing here runs per frame, so after a change of `sides` the first three steps have to be
 * called again in the same order.
 */
#include "experiments/chemistry_biology_earth/ps_confine_to_erlen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "engine/math/quaternion.h"

namespace lab::chemistry_biology_earth {

namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kTurn = 6.2831855f;

}  // namespace

void PS_ConfineToErlenDebug::Describe(engine::Fields<PS_ConfineToErlenDebug>& f) {
    using P = PS_ConfineToErlenDebug;
    f.Field("height", &P::height);
    f.Field("bottomRadius", &P::bottomRadius);
    f.Field("topRadius", &P::topRadius);
    f.Field("sides", &P::sides);
    f.Field("dampen", &P::dampen);
    f.Field("bounce", &P::bounce);
    f.Field("quality", &P::quality);
    f.Field("radiusScale", &P::radiusScale);
    f.Field("limitVelocity", &P::limitVelocity);
    f.Field("limit", &P::limit);
    f.Field("limitDampen", &P::limitDampen);
    f.Field("autoFixNormals", &P::autoFixNormals);
    f.Field("sidePlanes", &P::sidePlanes);
    f.Field("topPlane", &P::topPlane);
    f.Field("bottomPlane", &P::bottomPlane);
    f.Operation("RebuildGeometry", &P::RebuildGeometry);
    f.Operation("ApplyPlanes", &P::ApplyPlanes);
}

void PS_ConfineToErlenDebug::OnEnable() {
    ps = GetComponent<engine::ParticleSystem>();
    if (engine::ParticleSystem* system = ps.Get()) {
        system->collision().enabled = true;
        system->collision().type = engine::ParticleSystemCollisionType::Planes;
    }
    EnsurePlaneObjects();
    RebuildGeometry();
    ApplyPlanes();
    ApplySpeedLimit();
}

// A newly made child stays at the flask's origin until RebuildGeometry places and turns it.
engine::Transform& PS_ConfineToErlenDebug::Child(const std::string& name) {
    if (engine::Transform* existing = transform().Find(name)) return *existing;
    auto& child = engine::GameObject::Create(name, gameObject());
    child.transform().SetLocalPosition(Vector3::zero());
    return child.transform();
}

void PS_ConfineToErlenDebug::EnsurePlaneObjects() {
    // A negative count becomes 0; the cast alone would wrap -1 to a huge size.
    const auto wanted = static_cast<std::size_t>(std::max(sides, 0));
    if (!sidePlanes.empty() && sidePlanes.size() != wanted) {
        for (const auto& plane : sidePlanes) {
            engine::Transform* side = plane.Get();
            // Sides that are already gone or hang under another parent are left alone.
            if (side == nullptr || side->parent() != &transform()) continue;
            // Out of the flask first, so that the new sides are not found among the old ones.
            side->SetParent(nullptr);
            engine::Object::Destroy(side->gameObject());
        }
        sidePlanes.clear();
    }
    if (sidePlanes.empty()) {
        for (std::size_t i = 0; i < wanted; ++i)
            sidePlanes.push_back(&Child(engine::Format("Plane_Side_{0:D2}", static_cast<int>(i))));
    }
    if (!topPlane) topPlane = &Child("Plane_Top");
    if (!bottomPlane) bottomPlane = &Child("Plane_Bottom");
}

void PS_ConfineToErlenDebug::RebuildGeometry() {
    height = std::max(height, 0.01f);
    bottomRadius = std::max(bottomRadius, 0.001f);
    // std::clamp needs a low bound no greater than the high one, which the 0.001 floor just given
    // to bottomRadius ensures. A neck no wider than the base also keeps the lean from going
    // negative.
    topRadius = std::clamp(topRadius, 0.0001f, bottomRadius);
    // For the default flask the lean is atan2(0.08 - 0.02, 0.25), about 13.5 degrees, and the
    // sides are centred at radius 0.05 and height 0.125.
    const float lean = std::atan2(bottomRadius - topRadius, height);
    const float midRadius = (bottomRadius + topRadius) / 2.0f;
    const float midHeight = height / 2.0f;
    const int count = static_cast<int>(sidePlanes.size());
    for (int i = 0; i < count; ++i) {
        engine::Transform* side = sidePlanes[static_cast<std::size_t>(i)].Get();
        if (side == nullptr) continue;
        const float p = static_cast<float>(i) * kTurn / static_cast<float>(count);
        const Vector3 at(midRadius * std::cos(p), midHeight, midRadius * std::sin(p));
        // A wall that narrows upwards faces partly down on its inner side, hence the negative y.
        // With the defaults, side 3 of 12 has p at a quarter turn: it sits at (0, 0.125, 0.05)
        // with a normal of about (0, -0.233, -0.972).
        Vector3 normal(-std::cos(p) * std::cos(lean), -std::sin(lean), -std::sin(p) * std::cos(lean));
        normal = normal.magnitude() > 0.00001f ? normal.normalized() : Vector3::zero();
        const Vector3 toAxis = Vector3(0, midHeight, 0) - at;
        if (autoFixNormals && Vector3::Dot(normal, toAxis.normalized()) < 0.0f) normal = -normal;
        side->SetLocalPosition(at);
        side->SetLocalRotation(Quaternion::LookRotation(normal, Vector3::up()));
    }
    if (engine::Transform* top = topPlane.Get()) {
        top->SetLocalPosition(Vector3(0, height, 0));
        // The up axis is parallel to this direction and would leave the roll undefined, so forward
        // serves as the up hint here and for the bottom.
        top->SetLocalRotation(Quaternion::LookRotation(Vector3::down(), Vector3::forward()));
    }
    if (engine::Transform* bottom = bottomPlane.Get()) {
        bottom->SetLocalPosition(Vector3::zero());
        bottom->SetLocalRotation(Quaternion::LookRotation(Vector3::up(), Vector3::forward()));
    }
}

void PS_ConfineToErlenDebug::ApplyPlanes() {
    engine::ParticleSystem* system = ps.Get();
    if (system == nullptr) return;
    auto& collision = system->collision();
    collision.enabled = true;
    collision.type = engine::ParticleSystemCollisionType::Planes;
    collision.quality = quality;
    collision.radiusScale = radiusScale;
    collision.dampen = dampen;
    collision.bounce = bounce;
    // Touching a wall costs a particle none of its lifetime, and the all-ones mask covers every
    // layer.
    collision.lifetimeLoss = 0.0f;
    collision.collidesWith = ~0;
    collision.planes.clear();
    for (const auto& side : sidePlanes) collision.planes.push_back(side);
    collision.planes.push_back(topPlane);
    collision.planes.push_back(bottomPlane);
}

void PS_ConfineToErlenDebug::ApplySpeedLimit() {
    engine::ParticleSystem* system = ps.Get();
    if (system == nullptr) return;
    auto& speedLimit = system->limitVelocityOverLifetime();
    speedLimit.enabled = limitVelocity;
    // When switched off, only the enabled flag is written; the module keeps the limit and dampen
    // it had.
    if (!limitVelocity) return;
    speedLimit.separateAxes = false;
    speedLimit.limit = limit;
    speedLimit.dampen = limitDampen;
}

}  // namespace lab::chemistry_biology_earth
