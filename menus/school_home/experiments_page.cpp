/*
 * Fills one lesson page with cards and passes a pull on its list to the owner of the road map.
 * SetupExperimentData stores the models and callbacks, makes the cards, sets the first visibility
 * and listens to the scroll view; RefreshRoadMap later uses the stored callback, so setup has to
 * come first.
 */
#include "menus/school_home/experiments_page.h"

#include "infrastructure/event_manager.h"
#include "infrastructure/service_locator.h"

namespace lab {

using meta::ChooseExperiment::SingleExperimentPresenter;

void ExperimentsPage::SetupExperimentData(std::vector<RoadmapModel> models,
                                          engine::Callback<RoadmapModel> openExperimentInfoPanel,
                                          int pageIndex, engine::Callback<> refreshRoadMap) {
    _refreshRoadMap = std::move(refreshRoadMap);
    _models = std::move(models);
    engine::Transform* parent = experimentParent.Get();
    for (std::size_t i = 0; i < _models.size(); ++i) {
        // Even indexes take the left template and odd ones the right, so three cards run left,
        // right, left.
        SingleExperimentPresenter* templ = (i % 2 == 0 ? leftExperiment : rightExperiment).Get();
        if (templ == nullptr || parent == nullptr) break;
        engine::GameObject& copy = engine::Instantiate(templ->gameObject(), parent);
        copy.SetActive(true);
        auto* card = copy.GetComponent<SingleExperimentPresenter>();
        card->Setup(_models[i], static_cast<int>(i), nullptr);
        card->SetOpenExperimentCallback(openExperimentInfoPanel);
    }
    // Only the first page starts visible; the others stay hidden until the pager loads them.
    if (pageIndex == 0)
        LoadPage();
    else
        ExitPage();
    if (auto* pull = scrollView.Get()) {
        // The old listener is removed before the new one is added, so setting the page up again
        // does not make one pull refresh twice.
        pull->OnPullRefresh.RemoveListener(_pull);
        _pull = pull->OnPullRefresh.AddListener(this, &ExperimentsPage::RefreshRoadMap);
    }
}

// Clears this page's own cards, asks the owner for a rebuild, then sends a coin event with the
// amount 0.
void ExperimentsPage::RefreshRoadMap() {
    if (auto* parent = experimentParent.Get())
        for (int i = parent->childCount() - 1; i >= 0; --i)
            engine::Object::Destroy(parent->GetChild(i)->gameObject());
    _refreshRoadMap();
    if (auto events = ServiceLocator::FindService<IEventManager>()) events->Propagate(CoinEvent(0));
}

void ExperimentsPage::PreLoadPage() {
    gameObject().SetActive(true);
}

void ExperimentsPage::LoadPage() {
    gameObject().SetActive(true);
}

void ExperimentsPage::PreExitPage() {}

void ExperimentsPage::ExitPage() {
    gameObject().SetActive(false);
}

void ExperimentsPage::OnDestroy() {
    // Without this the scroll view could still call a page that is gone.
    if (auto* pull = scrollView.Get()) pull->OnPullRefresh.RemoveListener(_pull);
}

void ExperimentsPage::Describe(engine::Fields<ExperimentsPage>& f) {
    f.Base<SingelPageController>();
    f.Field("leftExperiment", &ExperimentsPage::leftExperiment);
    f.Field("rightExperiment", &ExperimentsPage::rightExperiment);
    f.Field("experimentParent", &ExperimentsPage::experimentParent);
    f.Field("scrollView", &ExperimentsPage::scrollView);
    f.Operation("RefreshRoadMap", &ExperimentsPage::RefreshRoadMap);
}

}  // namespace lab
