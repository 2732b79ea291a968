// Arrows that travel around an ellipse in the object's local horizontal plane (a current, a flow):
// each arrow is a line along an arc with a triangular head at its end. The arrows are child objects
// the component builds, sharing one material and one head mesh, and rebuilds only when the arrow
// count changes.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

class OrbitingEllipseArrows : public engine::Component {
  public:
    float semiAxisX = 1.0f;
    float semiAxisZ = 0.6f;
    int segmentsPerArrow = 20;
    int arrowCount = 4;
    float arcCoverage = 0.7f;
    float lineWidth = 0.05f;
    float arrowHeadSize = 0.15f;
    engine::Color arrowColor = engine::Color::white();
    float rotationSpeedDegPerSec = 60.0f;
    bool clockwise = true;

    void OnEnable() override;
    void Update() override;

    // The arc of arrow `index` this frame: its first angle and its signed span, in degrees.
    float ArcStart(int index) const;
    float ArcSpan() const;
    const std::vector<engine::Ref<engine::LineRenderer>>& lines() const { return _lines; }
    const std::vector<engine::Ref<engine::Transform>>& heads() const { return _headTransforms; }
    const std::shared_ptr<engine::Material>& sharedMaterial() const { return _sharedMaterial; }
    const std::shared_ptr<engine::Mesh>& headMesh() const { return _headMesh; }

    static void Describe(engine::Fields<OrbitingEllipseArrows>& f);

  private:
    // Fewer than 2 points cannot make an arc (and would divide by zero).
    int Segments() const { return segmentsPerArrow < 2 ? 2 : segmentsPerArrow; }
    int Count() const { return arrowCount < 1 ? 1 : arrowCount; }
    void BuildIfNeeded();
    void Build();
    void EnsureMaterial();
    void EnsureHeadMesh();
    void UpdateArrow(int index);
    engine::Vector3 EllipsePoint(float degrees) const;

    std::vector<engine::Ref<engine::LineRenderer>> _lines;
    std::vector<engine::Ref<engine::Transform>> _headTransforms;
    std::shared_ptr<engine::Material> _sharedMaterial;
    std::shared_ptr<engine::Mesh> _headMesh;
    float _phase = 0.0f;
    int _builtCount = -1;
};

}  // namespace lab::framework
