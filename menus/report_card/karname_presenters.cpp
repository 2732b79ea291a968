/*
 * Turns the report card's models into what the student sees: the course bar, the experiment rows,
 * their marks and their detail lines. The bar's Setup stores the page's callback, fetches the
 * filters and selects the first through CheckAllButtons, which marks the button and hands the
 * filter to the callback. A row's Setup writes the totals, hooks its two buttons and then builds
 * marks and lines from the same model. Both Setups can run again on the same object, so old
 * listeners and lines are removed first.
 */
#include "menus/report_card/karname_presenters.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "menus/achievements/filter_buttons.h"
#include "menus/report_card/karname_static_text.h"

namespace lab {
namespace {

// Compares the exact name, capitals included. The answer decides how many detail lines
// GenerateMoreInfoItem makes.
bool IsTutorial(const std::string& experimentName) {
    return experimentName == "TutorialAR" || experimentName == "Tutorial3D";
}

// With both ends given, std::equal returns false for different lengths, so "3D" matches "3d" but
// not "3". The characters are taken as unsigned char because std::tolower is undefined for
// negative values other than EOF.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

void DestroyChildren(engine::Transform& parent) {
    for (int i = 0; i < parent.childCount(); ++i) engine::Object::Destroy(parent.GetChild(i)->gameObject());
}

}  // namespace

engine::Task<> KarnameCategoryPresenter::Setup(engine::Callback<KarnameFilterModel> refresh) {
    // The bar can be destroyed while the filters are fetched, so the code after the wait goes
    // through this weak handle, and the service is held in a local pointer.
    auto self = engine::WeakSelf(this);
    _refresh = std::move(refresh);
    _service = ServiceLocator::FindService<KarnameService>();
    std::shared_ptr<KarnameService> service = _service;
    if (!service) co_return;
    std::vector<KarnameFilterModel> filters;
    try {
        auto fetch = service->FetchKarnameFilters();
        filters = co_await fetch;
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("the report card's course filters are not available: ") +
                             error.what());
        // On failure no button is made and the callback is not called, so this attempt starts no
        // fill.
        co_return;
    }
    KarnameCategoryPresenter* me = self.Lock();
    if (!me) co_return;
    me->_filters = std::move(filters);
    me->GenerateButtons(me->_filters);
    // Selecting the first filter starts the page's first fill. With no filters nothing is
    // selected, and the page stays without a current filter.
    if (!me->_filters.empty()) me->CheckAllButtons(me->_filters.front().id);
}

void KarnameCategoryPresenter::GenerateButtons(const std::vector<KarnameFilterModel>& data) {
    // The pointer to the color member tells the shared helper which field of this filter type
    // holds the button's colour.
    GenerateFilterButtons(*this, _buttons, buttonTemplate.get(), buttonParent.Get(), data,
                          &KarnameFilterModel::color);
}

// Marks the button first and then tells the page. An id that matches no filter still reaches
// SelectFilterButton, but RequestToRefreshItems stops at it and no fill starts.
void KarnameCategoryPresenter::CheckAllButtons(const std::string& selectedButtonId) {
    SelectFilterButton(_buttons, selectedButtonId);
    RequestToRefreshItems(selectedButtonId);
}

void KarnameCategoryPresenter::RequestToRefreshItems(const std::string& filterId) {
    const KarnameFilterModel* found = FilterWithId(_filters, filterId);
    if (!found) return;
    // A copy, because found points into _filters; the callback then gets a filter that does not
    // depend on that vector staying as it is.
    const KarnameFilterModel filter = *found;
    if (auto* image = BackGround.Get()) image->SetColor(filter.backGround);
    if (_refresh) _refresh(filter);
}

void KarnameCategoryPresenter::Describe(engine::Fields<KarnameCategoryPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("buttonTemplate", &KarnameCategoryPresenter::buttonTemplate);
    f.Field("buttonParent", &KarnameCategoryPresenter::buttonParent);
    f.Field("BackGround", &KarnameCategoryPresenter::BackGround);
}

void KarnameExperimentStatePresenter::Setup(bool doneState) {
    if (auto* image = stateImage.Get()) image->SetSprite(doneState ? doneStateSprite : notStateSprite);
}

void KarnameExperimentStatePresenter::Describe(engine::Fields<KarnameExperimentStatePresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("stateImage", &KarnameExperimentStatePresenter::stateImage);
    f.Field("stateCode", &KarnameExperimentStatePresenter::stateCode);
    f.Field("doneStateSprite", &KarnameExperimentStatePresenter::doneStateSprite);
    f.Field("notStateSprite", &KarnameExperimentStatePresenter::notStateSprite);
}

// IsOdd switches the stripe on. It counts from one: the caller passes true for index 0, the first
// line, and for index 2, the third.
void KarnameMoreInfoPresenter::Setup(const std::string& headerText, const std::string& coins,
                                     const std::string& gems, bool IsOdd) {
    if (auto* text = header.Get()) text->SetText(headerText);
    if (auto* text = coinText.Get()) text->SetText(coins);
    if (auto* text = gemText.Get()) text->SetText(gems);
    if (auto* stripe = backGround.Get()) stripe->SetActive(IsOdd);
}

void KarnameMoreInfoPresenter::Describe(engine::Fields<KarnameMoreInfoPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("header", &KarnameMoreInfoPresenter::header);
    f.Field("coinText", &KarnameMoreInfoPresenter::coinText);
    f.Field("gemText", &KarnameMoreInfoPresenter::gemText);
    f.Field("backGround", &KarnameMoreInfoPresenter::backGround);
}

float SingleKaranmePresenter::Fraction(const CurrencyModel& currency) {
    // Nothing obtainable would divide by zero; a server sum above its maximum still fills the bar.
    if (currency.total <= 0) return 0.0f;
    // The cast comes before the division; as integers 12 / 30 would be 0 instead of 0.4. The clamp
    // also lifts a negative sum to 0.
    return std::clamp(static_cast<float>(currency.current) / static_cast<float>(currency.total), 0.0f, 1.0f);
}

void SingleKaranmePresenter::Setup(const KarnameModel& model) {
    if (auto* text = header.Get()) text->SetText(model.experimentName);
    // A model without a course name clears the label, so the template's text does not stay in it.
    if (auto* text = coures.Get()) text->SetText(model.courseName.value_or(""));
    const CurrencyModel& gems = model.gemCurrency;
    const CurrencyModel& coins = model.coinCurrency;
    if (auto* text = gem.Get()) text->SetText(KarnameStaticTExt::Score(gems.current, gems.total, gems.name));
    if (auto* text = coin.Get())
        text->SetText(KarnameStaticTExt::Score(coins.current, coins.total, coins.name));
    if (auto* bar = coinSlider.Get()) bar->SetValue(Fraction(coins));
    if (auto* bar = gemSlider.Get()) bar->SetValue(Fraction(gems));
    if (auto* button = moreInfo.Get()) {
        // Removing the listener of an earlier Setup first keeps a second Setup from making one tap
        // call ShowMoreInfo twice.
        button->onClick.RemoveListener(_more);
        _more = button->onClick.AddListener(this, &SingleKaranmePresenter::ShowMoreInfo);
    }
    if (auto* button = lessInfo.Get()) {
        button->onClick.RemoveListener(_less);
        _less = button->onClick.AddListener(this, &SingleKaranmePresenter::ShowLessInfo);
    }
    SetStates(model);
    GenerateMoreInfoItem(model);
}

void SingleKaranmePresenter::SetStates(const KarnameModel& model) {
    // Goes through the marks and not through the completed items, so a mark without a matching
    // item is set to its not-done sprite explicitly. An item whose name fits no mark is ignored.
    for (const auto& handle : states) {
        KarnameExperimentStatePresenter* mark = handle.Get();
        if (!mark) continue;
        // A completed item counts whatever its flag says.
        const bool done =
            std::any_of(model.states.begin(), model.states.end(), [&](const KarnameDoneStateModel& state) {
                return SameIgnoringCase(state.stateName, mark->stateCode);
            });
        mark->Setup(done);
    }
}

void SingleKaranmePresenter::GenerateMoreInfoItem(const KarnameModel& model) {
    engine::GameObject* parent = moreInfoParent.Get();
    if (!parent) return;
    // Old lines go before the template is checked, so a row without a template ends up with no
    // lines instead of outdated ones.
    DestroyChildren(parent->transform());
    if (!MoreInfoPresenterTemplate) return;
    // A tutorial keeps its first line at most: 3 entries give 1 line, 0 entries give 0. The
    // minimum with the size prevents reading moreInfos[0] when it is empty.
    const std::size_t lines = IsTutorial(model.experimentName)
                                  ? std::min<std::size_t>(1, model.moreInfos.size())
                                  : model.moreInfos.size();
    for (std::size_t i = 0; i < lines; ++i) {
        const KarnameMoreInfoModel& info = model.moreInfos[i];
        auto* line = MoreInfoPresenterTemplate->Instantiate(&parent->transform())
                         .GetComponent<KarnameMoreInfoPresenter>();
        // An instance without the presenter is passed over, but the index still advances, so the
        // stripes follow the position in the model.
        if (!line) continue;
        line->Setup(
            info.name,
            KarnameStaticTExt::Score(info.coinCurrency.current, info.coinCurrency.total,
                                     info.coinCurrency.name),
            KarnameStaticTExt::Score(info.gemCurrency.current, info.gemCurrency.total, info.gemCurrency.name),
            i % 2 == 0);
    }
}

// Opens the lines and swaps the buttons, so the one on show offers the opposite step. Setup does
// not call it: a new row starts as its template has it.
void SingleKaranmePresenter::ShowMoreInfo() {
    if (auto* parent = moreInfoParent.Get()) parent->SetActive(true);
    if (auto* button = moreInfo.Get()) button->gameObject().SetActive(false);
    if (auto* button = lessInfo.Get()) button->gameObject().SetActive(true);
}

void SingleKaranmePresenter::ShowLessInfo() {
    if (auto* parent = moreInfoParent.Get()) parent->SetActive(false);
    if (auto* button = moreInfo.Get()) button->gameObject().SetActive(true);
    if (auto* button = lessInfo.Get()) button->gameObject().SetActive(false);
}

// The listeners were added with a bare this, so they must be taken off before the row goes; a
// button that outlived it would call into a destroyed object.
void SingleKaranmePresenter::OnDestroy() {
    if (auto* button = moreInfo.Get()) button->onClick.RemoveListener(_more);
    if (auto* button = lessInfo.Get()) button->onClick.RemoveListener(_less);
}

// Registers the two button handlers as operations besides the fields. The listener tokens _more
// and _less are left out, as Setup creates them at run time.
void SingleKaranmePresenter::Describe(engine::Fields<SingleKaranmePresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("header", &SingleKaranmePresenter::header);
    f.Field("coures", &SingleKaranmePresenter::coures);
    f.Field("gem", &SingleKaranmePresenter::gem);
    f.Field("coin", &SingleKaranmePresenter::coin);
    f.Field("gemSlider", &SingleKaranmePresenter::gemSlider);
    f.Field("coinSlider", &SingleKaranmePresenter::coinSlider);
    f.Field("moreInfo", &SingleKaranmePresenter::moreInfo);
    f.Field("lessInfo", &SingleKaranmePresenter::lessInfo);
    f.Field("moreInfoParent", &SingleKaranmePresenter::moreInfoParent);
    f.Field("MoreInfoPresenterTemplate", &SingleKaranmePresenter::MoreInfoPresenterTemplate);
    f.Field("states", &SingleKaranmePresenter::states);
    f.Operation("ShowMoreInfo", &SingleKaranmePresenter::ShowMoreInfo);
    f.Operation("ShowLessInfo", &SingleKaranmePresenter::ShowLessInfo);
}

}  // namespace lab
