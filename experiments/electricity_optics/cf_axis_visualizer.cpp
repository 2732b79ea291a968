/*
 * Turns the controller's last focal length into two marks along the optical axis. LateUpdate hands
 * each distance, with its own line, cap, label and offset, to DrawMark. DrawMark takes its origin,
 * direction and mark point from the axis, so both marks follow when the axis changes.
 */
#include "experiments/electricity_optics/cf_axis_visualizer.h"

namespace lab::electricity_optics {

namespace {

void SetTwoPoints(engine::LineRenderer& line, engine::Vector3 a, engine::Vector3 b) {
    // The count is set first so that both indices exist when they are written.
    if (line.positionCount() != 2) line.SetPositionCount(2);
    line.SetPosition(0, a);
    line.SetPosition(1, b);
}

}  // namespace

void CFAxisVisualizer::Describe(engine::Fields<CFAxisVisualizer>& f) {
    using V = CFAxisVisualizer;
    f.Field("controller", &V::controller);
    f.Field("opticalAxis", &V::opticalAxis);
    f.Field("lineR", &V::lineR);
    f.Field("lineF", &V::lineF);
    f.Field("capR", &V::capR);
    f.Field("capF", &V::capF);
    f.Field("capLength", &V::capLength);
    f.Field("labelR", &V::labelR);
    f.Field("labelF", &V::labelF);
    f.Field("transverseOffsetR", &V::transverseOffsetR);
    f.Field("transverseOffsetF", &V::transverseOffsetF);
    f.Field("labelHeightOffset", &V::labelHeightOffset);
}

void CFAxisVisualizer::LateUpdate() {
    // With either reference unset nothing is written, so the marks stay where they were.
    if (!controller || !opticalAxis) return;
    const double f = controller->lastFocalLength;
    // A focal length of 0.5 puts the R mark at 1.0 and the F mark at 0.5.
    DrawMark(2.0 * f, lineR.Get(), capR.Get(), labelR.Get(), transverseOffsetR);
    DrawMark(f, lineF.Get(), capF.Get(), labelF.Get(), transverseOffsetF);
}

void CFAxisVisualizer::DrawMark(double distance, engine::LineRenderer* line, engine::LineRenderer* cap,
                                engine::Transform* label, float offset) const {
    const engine::Vector3 across = opticalAxis->Transverse();
    const engine::Vector3 a = opticalAxis->Origin() + across * offset;
    const engine::Vector3 b = opticalAxis->PointAtDistance(distance) + across * offset;
    if (line != nullptr) SetTwoPoints(*line, a, b);
    // Half the length goes to each side of b: 0.08 reaches 0.04 either way.
    if (cap != nullptr) SetTwoPoints(*cap, b - across * (capLength / 2), b + across * (capLength / 2));
    // The offset is already in a and b, so F's defaults lift its label 0.15 + 0.05 = 0.2 off the
    // axis.
    if (label != nullptr) label->SetPosition((a + b) / 2.0f + across * labelHeightOffset);
}

}  // namespace lab::electricity_optics
