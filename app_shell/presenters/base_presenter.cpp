/*
 * Runs each delayed action as a routine of the presenter, which waits out the time and then calls
 * the action it holds.
 */
#include "app_shell/presenters/base_presenter.h"

namespace lab {

void BasePresenter::WaitToDo(float time, engine::Callback<> doneAction) {
    StartRoutine(StartTimer(time, std::move(doneAction)));
}

engine::Routine BasePresenter::StartTimer(float time, engine::Callback<> doneAction) {
    co_await engine::WaitForSeconds{time};
    doneAction();
}

void BasePresenter::Describe(engine::Fields<BasePresenter>& f) {
    (void)f;
}

}  // namespace lab
