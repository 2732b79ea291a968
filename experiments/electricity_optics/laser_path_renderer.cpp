/*
 * Turns the laser's pose into points on line renderers. Awake finds the object's own line, builds
 * the child lines from it and takes the faces from the mesh; Update then decides whether the pose
 * has changed enough and, if so, hands it with those faces to the tracing functions of
 * prism_optics. The draw methods copy the resulting path into a line. The last traced pose and the
 * face list are the state that links one frame to the next.
 */
#include "experiments/electricity_optics/laser_path_renderer.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace lab::electricity_optics {

namespace {

// This is 0.01 squared, to be compared with a squared length without taking a root: a move of
// 0.009 gives 0.000081 and is ignored.
constexpr float kMoveToRetraceSquared = 0.0001f;
constexpr float kReflectionWidthScale = 0.6f;

}  // namespace

void Describe(engine::EnumValues<LaserAxis>& e) {
    e.Value("Forward", LaserAxis::Forward).Value("Up", LaserAxis::Up).Value("Right", LaserAxis::Right);
}

void LaserPathRenderer::Describe(engine::Fields<LaserPathRenderer>& f) {
    using L = LaserPathRenderer;
    f.Field("laser", &L::laser);
    f.Field("laserDirectionAxis", &L::laserDirectionAxis);
    f.Field("prismMesh", &L::prismMesh);
    f.Field("indexOfRefraction", &L::indexOfRefraction);
    f.Field("airRayLength", &L::airRayLength);
    f.Field("simulateDispersion", &L::simulateDispersion);
    f.Field("iorRed", &L::iorRed);
    f.Field("iorGreen", &L::iorGreen);
    f.Field("iorBlue", &L::iorBlue);
    f.Field("showEntryReflection", &L::showEntryReflection);
    f.Field("reflectionAlpha", &L::reflectionAlpha);
    f.Field("reflectionRayLength", &L::reflectionRayLength);
    f.Field("reflectionMaterial", &L::reflectionMaterial);
    f.Field("angleChangeThreshold", &L::angleChangeThreshold);
}

engine::Vector3 LaserPathRenderer::LaserDirection() const {
    if (!laser) return engine::Vector3::zero();
    switch (laserDirectionAxis) {
        case LaserAxis::Forward:
            return laser->forward();
        case LaserAxis::Right:
            return laser->right();
        case LaserAxis::Up:
            break;
    }
    // Up leaves the switch by its break and ends here, so a value outside the enum also reads as
    // up.
    return laser->up();
}

// The faces come from the mesh alone and so are in its local space; the matrix, read afresh for
// each trace, puts them where the prism stands at that moment.
PrismPlacement LaserPathRenderer::Placement() const {
    PrismPlacement placement{faces};
    if (prismMesh) placement.localToWorld = prismMesh->transform().localToWorldMatrix();
    return placement;
}

BeamPath LaserPathRenderer::ComputePath(engine::Vector3 origin, engine::Vector3 direction, float ior) const {
    return electricity_optics::ComputePath(Placement(), origin, direction, ior, airRayLength);
}

BeamPath LaserPathRenderer::ComputeEntryReflectionPath(engine::Vector3 origin,
                                                       engine::Vector3 direction) const {
    return electricity_optics::ComputeEntryReflectionPath(Placement(), origin, direction,
                                                          reflectionRayLength);
}

// Widths, and the material when no override is given, are copied from mainLine, so mainLine must
// be found before this is called. Later changes to the main line's widths do not reach the child.
engine::LineRenderer& LaserPathRenderer::CreateChildLine(std::string name, engine::Color color,
                                                         float widthScale,
                                                         std::shared_ptr<engine::Material> overrideMaterial) {
    auto& child = engine::GameObject::Create(std::move(name), &transform());
    auto& line = child.AddComponent<engine::LineRenderer>();
    line.useWorldSpace = true;
    line.startWidth = mainLine->startWidth * widthScale;
    line.endWidth = mainLine->endWidth * widthScale;
    line.SetSharedMaterial(overrideMaterial ? std::move(overrideMaterial) : mainLine->sharedMaterial());
    line.startColor = color;
    line.endColor = color;
    return line;
}

void LaserPathRenderer::Awake() {
    mainLine = GetComponent<engine::LineRenderer>();
    if (!mainLine) {
        engine::Log::Error("LaserPathRenderer: no line of points on its object; switched off");
        SetEnabled(false);
        return;
    }
    mainLine->useWorldSpace = true;
    if (simulateDispersion) {
        redLine = &CreateChildLine("RedRay", {1, 0, 0, 1}, 1.0f, nullptr);
        greenLine = &CreateChildLine("GreenRay", {0, 1, 0, 1}, 1.0f, nullptr);
        blueLine = &CreateChildLine("BlueRay", {0, 0, 1, 1}, 1.0f, nullptr);
        // Switching the main line off only stops it being drawn; the reflection line below still
        // takes its widths and material from it.
        mainLine->SetEnabled(false);
    }
    if (showEntryReflection) {
        const engine::Color base = simulateDispersion ? engine::Color::white() : mainLine->startColor;
        reflectionLine = &CreateChildLine("EntryReflectionRay", {base.r, base.g, base.b, reflectionAlpha},
                                          kReflectionWidthScale, reflectionMaterial);
    }
    // Without a mesh the list stays empty, and Update then returns before drawing.
    if (prismMesh && prismMesh->sharedMesh()) faces = ExtractFacesFromMesh(*prismMesh->sharedMesh());
}

void LaserPathRenderer::DrawPath(engine::LineRenderer& line, float ior) {
    if (!laser) return;
    const BeamPath path = ComputePath(laser->position(), LaserDirection(), ior);
    line.SetPositions(path.view());
}

void LaserPathRenderer::DrawEntryReflection() {
    // reflectionLine is made only if showEntryReflection was on in Awake, so it can be null here.
    if (!laser || !reflectionLine) return;
    const BeamPath path = ComputeEntryReflectionPath(laser->position(), LaserDirection());
    // The count is set even when it is 0, which clears the reflection of an earlier hit once the
    // beam misses the prism.
    reflectionLine->SetPositionCount(path.count);
    if (path.count > 0) reflectionLine->SetPositions(path.view());
}

void LaserPathRenderer::Update() {
    if (!laser || !prismMesh || faces.empty()) return;
    const engine::Vector3 direction = LaserDirection();
    const engine::Vector3 position = laser->position();
    const float turned = engine::Vector3::Angle(direction, lastDirection);
    // The comparison is with the last traced pose, not the last frame, so slow turning adds up: at
    // 0.02 degrees a frame and a threshold of 0.05, the third frame reaches 0.06 and retraces.
    // Storing the pose before this return would let a slow laser drift without ever being redrawn.
    if (!firstRun && turned < angleChangeThreshold &&
        (position - lastPosition).sqrMagnitude() < kMoveToRetraceSquared)
        return;
    firstRun = false;
    lastDirection = direction;
    lastPosition = position;
    if (simulateDispersion) {
        if (redLine) DrawPath(*redLine, iorRed);
        if (greenLine) DrawPath(*greenLine, iorGreen);
        if (blueLine) DrawPath(*blueLine, iorBlue);
    } else {
        DrawPath(*mainLine, indexOfRefraction);
    }
    if (showEntryReflection) DrawEntryReflection();
}

}  // namespace lab::electricity_optics
