/*
 * Bends text onto an ellipse, picks one of two canvases, shifts an element that crosses the edge
 * of a camera's view and sizes a row to its list. The canvas choice is made once, in Awake; the
 * others work again every frame. The text and the shifted element start each frame from a fresh
 * base, a rebuilt mesh or the recorded position, so offsets don't add up. The row's sizes are
 * written only when the width has changed, because each write asks for a new layout.
 */
#include "app_shell/widgets/layout_widgets.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/device/application.h"
#include "engine/device/system_info.h"
#include "engine/math/mathf.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/scroll_rect.h"

namespace lab {

void TextOnCircle::Awake() {
    text = GetComponent<engine::Text>();
}

// Dividing by count - 1 puts the first and last characters on the two ends of the half turn: five
// characters from 180 sit at 180, 225, 270, 315 and 360 degrees. The early return also avoids
// dividing by zero.
float TextOnCircle::AngleOf(int index, int count) const {
    if (count <= 1) return startAngle;
    return startAngle + static_cast<float>(index) * 180.0f / static_cast<float>(count - 1);
}

void TextOnCircle::Update() {
    engine::Text* label = text.Get();
    if (label == nullptr) return;
    // The offsets below are added to the vertices, so every frame needs a newly laid out mesh;
    // without it the text would move further each time.
    label->ForceMeshUpdate();
    engine::TextInfo& info = label->textInfo();
    const int count = info.characterCount;
    for (int i = 0; i < count; ++i) {
        const engine::TextCharacterInfo& character = info.characterInfo[static_cast<std::size_t>(i)];
        // A skipped character still counts in the index, so a space keeps its gap on the arc.
        if (!character.isVisible) continue;
        const float radians = AngleOf(i, count) * engine::Mathf::Deg2Rad;
        float y = radiusY * std::sin(radians);
        if (flip) y = -y;
        // Carries the character's lower left corner to its point on the ellipse and to z = 0. With
        // the default radii, 270 degrees is the point (0, -150).
        const engine::Vector3 offset(radiusX * std::cos(radians) - character.bottomLeft.x,
                                     y - character.bottomLeft.y, -character.bottomLeft.z);
        for (int v = 0; v < 4; ++v)
            info.vertices[static_cast<std::size_t>(character.vertexIndex + v)] += offset;
    }
    label->UpdateVertexData();
}

void TextOnCircle::Describe(engine::Fields<TextOnCircle>& f) {
    f.Field("radiusX", &TextOnCircle::radiusX);
    f.Field("radiusY", &TextOnCircle::radiusY);
    f.Field("startAngle", &TextOnCircle::startAngle);
    f.Field("flip", &TextOnCircle::flip);
}

// isTV wins over everything else. Without it, any one of the other three signs is enough for
// portrait, so isMobile set on a desktop gives portrait.
bool CanvasLayoutManager::ChoosesLandscape(bool isTV, bool isMobile, bool mobilePlatform, bool handheld) {
    return isTV || (!isMobile && !mobilePlatform && !handheld);
}

// The two canvases get opposite states, and a reference that isn't set is skipped.
void CanvasLayoutManager::Awake() {
    const bool landscape = ChoosesLandscape(isTV, isMobile, engine::Application::isMobilePlatform(),
                                            engine::SystemInfo::deviceType() == engine::DeviceType::Handheld);
    if (auto* wide = landscapeCanvas.Get()) wide->SetActive(landscape);
    if (auto* tall = portraitCanvas.Get()) tall->SetActive(!landscape);
}

void CanvasLayoutManager::Describe(engine::Fields<CanvasLayoutManager>& f) {
    f.Field("landscapeCanvas", &CanvasLayoutManager::landscapeCanvas);
    f.Field("portraitCanvas", &CanvasLayoutManager::portraitCanvas);
    f.Field("isTV", &CanvasLayoutManager::isTV);
    f.Field("isMobile", &CanvasLayoutManager::isMobile);
}

void ViewAdjustment::Awake() {
    uiElement = engine::RectTransform::Of(gameObject());
    Invoke(&ViewAdjustment::RecordStart, kRecordDelay);
}

void ViewAdjustment::RecordStart() {
    if (auto* element = uiElement.Get()) startPos = element->transform().position();
    _recorded = true;
}

namespace {

// The shift, in viewport units, for a span that should lie within 0 to 1: a low edge at -0.2 gives
// 0.2, a high edge at 1.1 gives -0.1. The low edge is tested first, so it decides when the span
// crosses both.
float Correction(float low, float high) {
    if (low < 0.0f) return -low;
    if (high > 1.0f) return 1.0f - high;
    return 0.0f;
}

}  // namespace

void ViewAdjustment::Update() {
    engine::RectTransform* element = uiElement.Get();
    engine::Camera* camera = uiCamera.Get();
    if (!_recorded || element == nullptr || camera == nullptr) return;
    // Going back to the recorded position first means the edges are measured from there and not
    // from last frame's shifted place. Once no shift is needed, the element simply stays at that
    // position.
    element->transform().SetPosition(startPos);
    const auto corners = element->GetWorldCorners();
    const engine::Vector3 bottomLeft = camera->WorldToViewportPoint(corners[0]);
    const engine::Vector3 topRight = camera->WorldToViewportPoint(corners[2]);
    const engine::Vector2 correction(Correction(bottomLeft.x, topRight.x),
                                     Correction(bottomLeft.y, topRight.y));
    if (correction.x == 0.0f && correction.y == 0.0f) return;
    element->transform().SetPosition(camera->ViewportToWorldPoint(
        engine::Vector3(bottomLeft.x + correction.x, bottomLeft.y + correction.y, bottomLeft.z)));
}

void ViewAdjustment::Describe(engine::Fields<ViewAdjustment>& f) {
    f.Field("uiCamera", &ViewAdjustment::uiCamera);
}

// Looks the list up at every enable, so a row moved to another list follows the new one. A list
// without a viewport lends its own rectangle; outside any list the reference stays null and Apply
// does nothing.
void MatchViewportWidth::OnEnable() {
    _element = GetComponent<engine::LayoutElement>();
    _viewport = nullptr;
    if (auto* list = GetComponentInParent<engine::ScrollRect>()) {
        _viewport = list->viewport() ? list->viewport() : engine::RectTransform::Of(list->gameObject());
    }
    Apply();
}

void MatchViewportWidth::LateUpdate() {
    Apply();
}

void MatchViewportWidth::Apply() {
    engine::LayoutElement* element = _element.Get();
    engine::RectTransform* viewport = _viewport.Get();
    if (element == nullptr || viewport == nullptr) return;
    const float width = viewport->rect().width;
    // A viewport that has no size yet must not squeeze the row to nothing.
    if (width <= 0.0f) return;
    // The tolerance is relative, about 0.001 at a width of 1000. Without this exit, LateUpdate
    // would mark the parent for a rebuild every frame.
    if (std::fabs(element->preferredWidth() - width) <= width * 1e-6f) return;
    element->SetMinWidth(width);
    element->SetPreferredWidth(width);
    element->SetFlexibleWidth(0.0f);
    // The parent is marked because it is the one that lays the row out from these sizes.
    if (engine::Transform* parent = transform().parent()) {
        if (auto* rect = engine::RectTransform::Of(parent->gameObject()))
            engine::LayoutRebuilder::MarkLayoutForRebuild(*rect);
    }
}

void MatchViewportWidth::Describe(engine::Fields<MatchViewportWidth>& f) {
    (void)f;
}

}  // namespace lab
