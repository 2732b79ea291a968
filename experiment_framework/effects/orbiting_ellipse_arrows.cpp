/*
 * Builds a line and a head object per arrow, then reshapes them every frame as a shared phase
 * angle advances. Update first makes the child objects match the arrow count, then moves the
 * phase, then lays each line along its arc and puts the head at the arc's end. Line and head of
 * one arrow share an index in two parallel lists. The objects themselves stay put; only line
 * points and head transforms change.
 */
#include "experiment_framework/effects/orbiting_ellipse_arrows.h"

#include <cmath>
#include <string>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"

namespace lab::framework {

namespace {
constexpr float kDegToRad = 0.017453292f;
}

void OrbitingEllipseArrows::Describe(engine::Fields<OrbitingEllipseArrows>& f) {
    f.Field("semiAxisX", &OrbitingEllipseArrows::semiAxisX);
    f.Field("semiAxisZ", &OrbitingEllipseArrows::semiAxisZ);
    f.Field("segmentsPerArrow", &OrbitingEllipseArrows::segmentsPerArrow);
    f.Field("arrowCount", &OrbitingEllipseArrows::arrowCount);
    f.Field("arcCoverage", &OrbitingEllipseArrows::arcCoverage);
    f.Field("lineWidth", &OrbitingEllipseArrows::lineWidth);
    f.Field("arrowHeadSize", &OrbitingEllipseArrows::arrowHeadSize);
    f.Field("arrowColor", &OrbitingEllipseArrows::arrowColor);
    f.Field("rotationSpeedDegPerSec", &OrbitingEllipseArrows::rotationSpeedDegPerSec);
    f.Field("clockwise", &OrbitingEllipseArrows::clockwise);
}

void OrbitingEllipseArrows::OnEnable() {
    BuildIfNeeded();
}

void OrbitingEllipseArrows::BuildIfNeeded() {
    // Compares the raw arrowCount, not the clamped Count(), and Build stores the same raw value. A
    // count of 0 therefore builds one arrow once instead of rebuilding every frame.
    if (_builtCount != arrowCount || _lines.empty()) Build();
}

void OrbitingEllipseArrows::Build() {
    // The old children go at the end of the frame; the new ones are ours from now on.
    for (int i = transform().childCount() - 1; i >= 0; --i)
        engine::Object::Destroy(transform().GetChild(i)->gameObject());
    _lines.clear();
    _headTransforms.clear();
    // Both shared resources must exist before the loop hands them to each arrow. They survive
    // rebuilds.
    EnsureMaterial();
    EnsureHeadMesh();
    for (int i = 0; i < Count(); ++i) {
        auto& arrow = engine::GameObject::Create("Arrow_" + std::to_string(i), gameObject());
        auto& line = arrow.AddComponent<engine::LineRenderer>();
        // Points are given in local space, so the arcs follow the object when it moves or turns.
        line.useWorldSpace = false;
        line.SetSharedMaterial(_sharedMaterial);
        line.startWidth = lineWidth;
        line.endWidth = lineWidth;
        line.SetPositionCount(Segments());
        line.startColor = arrowColor;
        line.endColor = arrowColor;
        line.numCapVertices = 2;
        _lines.emplace_back(&line);

        auto& head = engine::GameObject::Create("ArrowHead_" + std::to_string(i), gameObject());
        head.AddComponent<engine::MeshFilter>().SetSharedMesh(_headMesh);
        head.AddComponent<engine::MeshRenderer>().SetSharedMaterial(_sharedMaterial);
        head.transform().SetLocalScale(engine::Vector3(arrowHeadSize, arrowHeadSize, arrowHeadSize));
        _headTransforms.emplace_back(&head.transform());
    }
    _builtCount = arrowCount;
}

void OrbitingEllipseArrows::EnsureMaterial() {
    if (_sharedMaterial) return;
    auto shader = engine::Shader::Find(engine::Shader::kUnlitName, engine::Shader::kSpriteName);
    _sharedMaterial = std::make_shared<engine::Material>(shader);
    _sharedMaterial->SetColor(arrowColor);
    // Some shaders take their colour from this property, so it is set as well where present.
    if (_sharedMaterial->HasProperty("_BaseColor")) _sharedMaterial->SetColor("_BaseColor", arrowColor);
}

void OrbitingEllipseArrows::EnsureHeadMesh() {
    if (_headMesh) return;
    _headMesh = std::make_shared<engine::Mesh>();
    _headMesh->SetName("ArrowHeadTri");
    // The tip points along +Z, the axis LookRotation aligns with the tangent in UpdateArrow.
    _headMesh->SetVertices(
        {engine::Vector3(0, 0, 1), engine::Vector3(-0.5f, 0, -0.5f), engine::Vector3(0.5f, 0, -0.5f)});
    // Both windings, so the head shows from above and below.
    _headMesh->SetTriangles({0, 1, 2, 0, 2, 1});
    _headMesh->RecalculateNormals();
    _headMesh->RecalculateBounds();
}

float OrbitingEllipseArrows::ArcStart(int index) const {
    // Divides the circle into equal slots: with 4 arrows, index 2 starts at 180 degrees plus the
    // phase.
    return 360.0f / static_cast<float>(Count()) * static_cast<float>(index) + _phase;
}

float OrbitingEllipseArrows::ArcSpan() const {
    const float direction = clockwise ? -1.0f : 1.0f;
    // The covered share of one slot, negative when clockwise. Coverage 0.7 with 4 arrows gives 63
    // of 90 degrees, leaving a 27 degree gap.
    return direction * arcCoverage * (360.0f / static_cast<float>(Count()));
}

engine::Vector3 OrbitingEllipseArrows::EllipsePoint(float degrees) const {
    const float radians = degrees * kDegToRad;
    // The angle is the ellipse's parameter, not the direction from the centre. With axes 1 and
    // 0.6, 45 degrees gives (0.707, 0, 0.424), seen at about 31 degrees.
    return {semiAxisX * std::cos(radians), 0.0f, semiAxisZ * std::sin(radians)};
}

void OrbitingEllipseArrows::Update() {
    // Must come before the arcs are computed, since ArcStart and ArcSpan use the current count
    // while the loop runs over the built lists.
    BuildIfNeeded();
    const float direction = clockwise ? -1.0f : 1.0f;
    _phase += direction * rotationSpeedDegPerSec * engine::Time::deltaTime();
    for (int i = 0; i < static_cast<int>(_lines.size()); ++i) UpdateArrow(i);
}

void OrbitingEllipseArrows::UpdateArrow(int index) {
    const float start = ArcStart(index);
    const float span = ArcSpan();
    const int segments = Segments();
    auto* line = _lines[static_cast<std::size_t>(index)].Get();
    if (line != nullptr) {
        // segmentsPerArrow can change without a rebuild, so the point count is matched here.
        if (line->positionCount() != segments) line->SetPositionCount(segments);
        // Dividing by segments - 1 puts the last point exactly at start + span, where the head
        // sits.
        for (int k = 0; k < segments; ++k)
            line->SetPosition(
                k, EllipsePoint(start + span * static_cast<float>(k) / static_cast<float>(segments - 1)));
    }
    auto* head = _headTransforms[static_cast<std::size_t>(index)].Get();
    if (head == nullptr) return;
    const float last = start + span;
    head->SetLocalPosition(EllipsePoint(last));
    const float radians = last * kDegToRad;
    // The derivative of EllipsePoint, which points towards growing angles; a negative span needs
    // it reversed so the head faces the way the arc runs.
    engine::Vector3 tangent(-semiAxisX * std::sin(radians), 0.0f, semiAxisZ * std::cos(radians));
    if (span < 0.0f) tangent = tangent * -1.0f;
    tangent = tangent.magnitude() > 0.00001f ? tangent.normalized() : engine::Vector3();
    // Without a usable tangent, as when both semi-axes are zero, the head keeps its previous
    // rotation.
    if (tangent.sqrMagnitude() > 0.0001f)
        head->SetLocalRotation(engine::Quaternion::LookRotation(tangent, engine::Vector3(0, 1, 0)));
}

}  // namespace lab::framework
