// BasePresenter: the base of the sign-in and menu presenters. It offers one delayed action that
// belongs to the presenter: deactivating or destroying its object before the time is up drops it.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/serial/type_registry.h"

namespace lab {

class BasePresenter : public engine::Component {
  public:
    // Runs `doneAction` once, `time` seconds of scaled scene time from now. Every call is its own
    // wait; nothing cancels one short of deactivating the presenter.
    void WaitToDo(float time, engine::Callback<> doneAction);
    engine::Routine StartTimer(float time, engine::Callback<> doneAction);

    static void Describe(engine::Fields<BasePresenter>& f);
};

}  // namespace lab
