/*
 * Hands the scene's open or close request to an animator as the "IsOpen" bool; Awake falls back to
 * the object's own animator, and without any animator a request does nothing.
 */
#include "experiments/chemistry_biology_earth/hubble_telescope.h"

namespace lab::chemistry_biology_earth {

void HubbleTelescope::Describe(engine::Fields<HubbleTelescope>& f) {
    f.Field("animator", &HubbleTelescope::animator);
    f.Operation("ChangeAnimationMode", &HubbleTelescope::ChangeAnimationMode);
}

void HubbleTelescope::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
}

void HubbleTelescope::ChangeAnimationMode(bool isOpen) {
    if (auto* telescope = animator.Get()) telescope->SetBool("IsOpen", isOpen);
}

}  // namespace lab::chemistry_biology_earth
