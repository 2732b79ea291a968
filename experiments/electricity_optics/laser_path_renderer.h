// The laser beam through the prism, drawn as lines of points: refracted in and out by Snell's law,
// or reflected inside as a short stub past the critical angle, with an optional faint reflection at
// the entry face and an optional split into red, green and blue rays of slightly different indices.
//
// Rules it keeps:
// - The prism's faces are read once, when the tracer is created; a mesh changed later is not read.
// - The beam is traced on the first frame, then only when the laser turns by angleChangeThreshold
//   degrees or more or moves by 0.01 or more; a prism moving under a still laser keeps the old lines.
// - With dispersion the main line is not drawn; the coloured lines and the reflection line are made
//   as children when the tracer is created.
// - Without a line of its own the tracer logs one error and switches itself off.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/serial/type_registry.h"
#include "experiments/electricity_optics/prism_optics.h"

namespace lab::electricity_optics {

enum class LaserAxis { Forward = 0, Up = 1, Right = 2 };

void Describe(engine::EnumValues<LaserAxis>& e);

class LaserPathRenderer : public engine::Component {
  public:
    engine::Ref<engine::Transform> laser;
    LaserAxis laserDirectionAxis = LaserAxis::Up;
    engine::Ref<engine::MeshFilter> prismMesh;
    float indexOfRefraction = 1.5f;
    float airRayLength = 30.0f;
    bool simulateDispersion = false;
    float iorRed = 1.51f;
    float iorGreen = 1.52f;
    float iorBlue = 1.53f;
    bool showEntryReflection = true;
    float reflectionAlpha = 0.35f;
    float reflectionRayLength = 15.0f;
    std::shared_ptr<engine::Material> reflectionMaterial;
    float angleChangeThreshold = 0.05f;

    engine::Ref<engine::LineRenderer> mainLine;
    engine::Ref<engine::LineRenderer> redLine;
    engine::Ref<engine::LineRenderer> greenLine;
    engine::Ref<engine::LineRenderer> blueLine;
    engine::Ref<engine::LineRenderer> reflectionLine;
    engine::Vector3 lastDirection;
    engine::Vector3 lastPosition;
    bool firstRun = true;
    std::vector<PrismFace> faces;

    // The laser's world forward, up or right, by laserDirectionAxis.
    engine::Vector3 LaserDirection() const;

    BeamPath ComputePath(engine::Vector3 origin, engine::Vector3 direction, float ior) const;
    BeamPath ComputeEntryReflectionPath(engine::Vector3 origin, engine::Vector3 direction) const;
    engine::LineRenderer& CreateChildLine(std::string name, engine::Color color, float widthScale,
                                          std::shared_ptr<engine::Material> overrideMaterial);
    void DrawPath(engine::LineRenderer& line, float ior);
    void DrawEntryReflection();

    void Awake() override;
    void Update() override;

    static void Describe(engine::Fields<LaserPathRenderer>& f);

  private:
    PrismPlacement Placement() const;
};

}  // namespace lab::electricity_optics
