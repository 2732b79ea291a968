// The base of every popup: a template whose root carries a BasePopup, built over whatever screen
// shows, sliding its content up from below when it opens and back down when it closes, and
// destroyed once closed. Feature popups derive from it and add a Setup of their own.
#pragma once

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"

namespace engine {
template <class T>
class Fields;
class Image;
}  // namespace engine

namespace lab {

class BasePopup : public engine::Component {
  public:
    // How far below its resting place the content starts and ends its slide.
    static constexpr float kSlideDistance = 2000.0f;

    // The part that slides; the rest (a dimming background) stays put.
    engine::Ref<engine::Transform> popupContent;
    engine::Ref<engine::Image> backgroundImage;
    float tweenDuration = 0.5f;
    // Whether the back key closes this popup.
    bool isPopupCloseAble = true;

    // Runs once the opening slide has finished (never on the path without animation).
    virtual void OnOpen() {}
    // Destroys the popup's object. Overrides clean up first, then call the base.
    virtual void OnClose();

    // Places the content 2000 units below, slides it home over tweenDuration, then OnOpen.
    void OpenPopup();
    // Places the content home at once; OnOpen does not run.
    void OpenPopupWithoutAnimation();
    // Slides the content 2000 units down over tweenDuration, then OnClose. A second call while
    // the slide runs does nothing more.
    void ClosePopup();

    bool isClosing() const { return _closing; }

    void LateUpdate() override;

    static void Describe(engine::Fields<BasePopup>& f);

  protected:
    // The sliding transform: popupContent, or the popup's own when the template sets none.
    engine::Transform& SlidingTransform();

  private:
    engine::Tweener _slide;
    bool _closing = false;
};

}  // namespace lab
