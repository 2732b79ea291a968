/*
 * Offers the grades as toggles, sends the chosen one to the server and closes once that has
 * succeeded. SetUp fills the toggles and keeps the follow-up action, the toggle listeners keep
 * _degreeAccepted current, and ChangeDegree sends it. OnClose runs the follow-up whether or not a
 * grade was sent.
 */
#include "app_shell/sign_in/popup_multi_grade.h"

#include <algorithm>
#include <utility>

#include "app_shell/sign_in/sign_in_steps.h"
#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "services/auth/login_exception.h"
#include "services/multi_grade/multi_grade_service.h"

namespace lab {

namespace {

// The count is checked because the label sits at index 1; a toggle with fewer children simply gets
// no text.
engine::Text* GradeLabel(engine::Toggle& toggle) {
    engine::Transform& transform = toggle.transform();
    if (transform.childCount() < 2) return nullptr;
    return transform.GetChild(1)->gameObject().GetComponent<engine::Text>();
}

}  // namespace

void Popup_MultiGrade::SetUp(std::vector<std::string> degrees, std::string degree,
                             std::function<void()> action) {
    _action = std::move(action);
    for (const auto& ref : toggles)
        if (engine::Toggle* toggle = ref.Get()) toggle->gameObject().SetActive(false);

    // With three grades and five toggles, two toggles stay hidden; with seven grades, the last two
    // are not offered.
    const std::size_t shown = std::min(degrees.size(), toggles.size());
    for (std::size_t i = 0; i < shown; ++i) {
        engine::Toggle* toggle = toggles[i].Get();
        if (!toggle) continue;
        toggle->gameObject().SetActive(true);
        if (engine::Text* label = GradeLabel(*toggle)) label->SetText(degrees[i]);
        // The current grade is recorded by hand, since this toggle's listener is added only
        // afterwards.
        if (degrees[i] == degree) {
            toggle->SetIsOn(true);
            _degreeAccepted = degrees[i];
        }
        toggle->onValueChanged.AddListener([self = engine::WeakSelf(this), grade = degrees[i]](bool on) {
            Popup_MultiGrade* me = self.Lock();
            // A toggle going off changes nothing, so the last one switched on stays the choice.
            if (me && on) me->_degreeAccepted = grade;
        });
    }

    if (engine::Button* submit = submitButton.Get()) {
        // Cleared first so that setting up again leaves one submit listener and a tap sends one
        // request.
        submit->onClick.RemoveAllListeners();
        submit->onClick.AddListener(this, &Popup_MultiGrade::Submit);
    }
}

void Popup_MultiGrade::Submit() {
    ChangeDegree().Forget();
}

engine::Task<void> Popup_MultiGrade::ChangeDegree() {
    auto self = engine::WeakSelf(this);
    auto service = ServiceLocator::FindService<MultiGradeService>();
    if (!service) throw std::logic_error("the grade choice found no MultiGradeService");
    std::exception_ptr failure;
    try {
        auto setting = service->SetDegree(_degreeAccepted);
        co_await setting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // No answer: the request layer shows its connection dialog; this popup stays to try again
        // or be closed.
        engine::Log::Warning("the default grade was not set: " + FailureText(failure));
        co_return;
    }
    // Reached only on success; the popup may have been closed during the request, hence the weak
    // handle.
    if (Popup_MultiGrade* me = self.Lock()) me->ClosePopup();
}

void Popup_MultiGrade::OnClose() {
    // Taken first: the base destroys the popup.
    engine::Callback<> action = _action;
    // Cleared so that a repeated close does not run the action again. After the base call only the
    // local copy may be used.
    _action.Reset();
    BasePopup::OnClose();
    if (action) action();
}

void Popup_MultiGrade::Describe(engine::Fields<Popup_MultiGrade>& f) {
    f.Base<BasePopup>();
    f.Field("toggles", &Popup_MultiGrade::toggles);
    f.Field("submitButton", &Popup_MultiGrade::submitButton);
}

}  // namespace lab
