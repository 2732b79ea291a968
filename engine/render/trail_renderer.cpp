/*
 * Records where an object has been as timestamped points and works out the box around them.
 * Enabling puts the trail on the render loop's list; disabling or destroying it takes it off.
 * Sample drops old points, adds the current position and then decides on autodestruct, while
 * AddPosition feeds the same list directly. New points go to the back.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/render_loop.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

// Copies the settings only. The points and _hadPoints start fresh, so a copy does not inherit the
// original's path or its readiness to autodestruct.
TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Renderer(other),
      time(other.time),
      startWidth(other.startWidth),
      endWidth(other.endWidth),
      widthMultiplier(other.widthMultiplier),
      startColor(other.startColor),
      endColor(other.endColor),
      minVertexDistance(other.minVertexDistance),
      emitting(other.emitting),
      autodestruct(other.autodestruct) {}

// The loop's list holds this object's address, which must not outlive it.
TrailRenderer::~TrailRenderer() {
    detail::RenderLoop::Get().trails.Remove(this);
}

void TrailRenderer::OnEnable() {
    auto& loop = detail::RenderLoop::Get();
    loop.EnsureHooked();
    loop.trails.Add(this);
}

void TrailRenderer::OnDisable() {
    detail::RenderLoop::Get().trails.Remove(this);
}

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Log::Error("TrailRenderer.GetPosition: index " + std::to_string(index) +
                   " out of bounds (positionCount=" + std::to_string(positionCount()) + ") on " + name());
        return Vector3::zero();
    }
    return _points[static_cast<std::size_t>(index)].position;
}

// Skips the minVertexDistance and emitting checks, but the point ages like a sampled one and arms
// autodestruct.
void TrailRenderer::AddPosition(Vector3 position) {
    _points.push_back(Point{position, Time::timeAsDouble()});
    _hadPoints = true;
}

void TrailRenderer::Sample(double now) {
    // A point whose age equals time exactly is kept.
    std::erase_if(_points, [&](const Point& p) { return now - p.born > static_cast<double>(time); });
    if (emitting) {
        const Vector3 here = transform().position();
        // After expiry has emptied the list, the current position goes in whatever the distance,
        // so an emitting trail holds at least one point here.
        if (_points.empty() || Vector3::Distance(_points.back().position, here) >= minVertexDistance) {
            _points.push_back(Point{here, now});
            _hadPoints = true;
        }
    }
    // Tested after the add, so an emitting trail is not destroyed. _hadPoints spares a trail that
    // has yet to get its first point; Clear leaves it set.
    if (autodestruct && _hadPoints && _points.empty()) Destroy(gameObject());
}

Bounds TrailRenderer::localBounds() const {
    const Bounds world = bounds();
    return Bounds(transform().InverseTransformPoint(world.center), world.size());
}

Bounds TrailRenderer::bounds() const {
    if (_points.empty()) return Bounds(transform().position(), Vector3::zero());
    Bounds b(_points.front().position, Vector3::zero());
    for (const auto& p : _points) b.Encapsulate(p.position);
    // Uses the wider end: widths 1 and 2 with multiplier 0.5 expand the box by 1.
    b.Expand(std::max(std::abs(startWidth), std::abs(endWidth)) * std::abs(widthMultiplier));
    return b;
}

void TrailRenderer::Describe(Fields<TrailRenderer>& f) {
    f.Base<Renderer>()
        .Field("time", &TrailRenderer::time)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("widthMultiplier", &TrailRenderer::widthMultiplier)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("autodestruct", &TrailRenderer::autodestruct);
}

}  // namespace engine
