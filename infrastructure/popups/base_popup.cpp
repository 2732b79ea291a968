/*
 * Slides a popup's content between its resting place and a point 2000 units below it. The end of
 * the opening slide calls OnOpen; the end of the closing slide calls OnClose, which destroys the
 * object. Both slides share one tween handle, so a close can stop an opening that is still
 * running.
 */
#include "infrastructure/popups/base_popup.h"

#include "engine/serial/type_registry.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"

namespace lab {

void BasePopup::OnClose() {
    Destroy(gameObject());
}

engine::Transform& BasePopup::SlidingTransform() {
    if (engine::Transform* content = popupContent.Get()) return *content;
    return transform();
}

void BasePopup::OpenPopup() {
    engine::Transform& content = SlidingTransform();
    content.SetLocalPosition({0.0f, -kSlideDistance, 0.0f});
    // The callback holds a Ref instead of a bare this, so it does nothing if the popup is gone
    // before the slide ends.
    engine::Ref<BasePopup> self(this);
    _slide = engine::TweenLocalMove(content, {0.0f, 0.0f, 0.0f}, tweenDuration).OnComplete([self] {
        if (BasePopup* popup = self.Get()) popup->OnOpen();
    });
}

void BasePopup::OpenPopupWithoutAnimation() {
    SlidingTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
}

void BasePopup::ClosePopup() {
    if (_closing) return;
    _closing = true;
    // An opening slide still running must not call OnOpen on a popup that is already leaving.
    _slide.Kill();
    engine::Ref<BasePopup> self(this);
    // The slide starts from wherever the content stands, so closing during the opening slide turns
    // it back midway.
    _slide = engine::TweenLocalMove(SlidingTransform(), {0.0f, -kSlideDistance, 0.0f}, tweenDuration)
                 .OnComplete([self] {
                     if (BasePopup* popup = self.Get()) popup->OnClose();
                 });
}

void BasePopup::LateUpdate() {
    if (isPopupCloseAble && engine::EventSystem::BackKeyDown()) ClosePopup();
}

void BasePopup::Describe(engine::Fields<BasePopup>& f) {
    f.Field("popupContent", &BasePopup::popupContent);
    f.Field("backgroundImage", &BasePopup::backgroundImage);
    f.Field("tweenDuration", &BasePopup::tweenDuration);
    f.Field("isPopupCloseAble", &BasePopup::isPopupCloseAble);
    f.Operation("ClosePopup", &BasePopup::ClosePopup);
}

}  // namespace lab
