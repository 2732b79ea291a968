/*
 * Fills the content transform with experiment cards and wires each card's click to one shared
 * callback. A page build hides everything, grows the one pool it needs, then walks the parallel
 * lists by index, and that same index goes into the card and comes back through the callback when
 * the card is clicked. Consumer cards load their picture in a detached task that can outlast the
 * set-up that began it, so a version counter decides whether the result still belongs to the card.
 */
#include "menus/consumer_home/experiments_page.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "menus/picture_download.h"

namespace lab::B2C::Meta::ExperimentPage {

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (auto* o = object.Get()) o->SetActive(shown);
}

// Gives null when the template or parent is missing, and the callers stop growing on null. The
// copy is switched off at once, so a new card stays hidden until a build sets it up.
template <class Card>
Card* Make(const std::shared_ptr<engine::Template>& templ, engine::Transform* parent) {
    if (!templ || parent == nullptr) return nullptr;
    engine::GameObject& copy = templ->Instantiate(parent);
    copy.SetActive(false);
    return copy.GetComponent<Card>();
}

}  // namespace

// Works on a fresh or a reused card, since the title, index and callback are overwritten here. The
// position is what the callback later receives.
void SingleExperimentPresenter::SetUp(bool isTutorial, const std::string& textName,
                                      const std::string& imagURL, const std::string& /*courseName*/,
                                      int position, int progress, engine::Callback<int> click) {
    SetImage(imagURL);
    if (auto* label = title.Get()) label->SetText(textName);
    index = position;
    clickOnExperiment = std::move(click);
    // Star i is lit while i < progress: with progress 2, stars 0 and 1 are on and star 2 is off.
    // For a tutorial only the slots are switched off, and the next ordinary set-up writes both
    // slot and star again.
    for (std::size_t i = 0; i < startList.size(); ++i) {
        engine::GameObject* star = startList[i].Get();
        if (star == nullptr) continue;
        if (engine::Transform* slot = star->transform().parent()) slot->gameObject().SetActive(!isTutorial);
        if (!isTutorial) star->SetActive(static_cast<int>(i) < progress);
    }
}

void SingleExperimentPresenter::SetImage(const std::string& imageUrl) {
    LoadImage(imageUrl).Forget();
}

// Takes the address by value because the coroutine can still be running after the caller's string
// is gone.
engine::Task<void> SingleExperimentPresenter::LoadImage(std::string imageUrl) {
    // The card may be destroyed during the download, so after the wait only the locked pointer is
    // used. If set-ups 1 and 2 overlap and download 1 ends last, 1 no longer equals the stored 2
    // and its picture is dropped.
    auto self = engine::WeakSelf(this);
    const int version = ++_imageVersion;
    engine::Task<std::shared_ptr<engine::Texture2D>> download = DownloadPicture(imageUrl);
    std::shared_ptr<engine::Texture2D> texture = co_await download;
    auto* me = self.Lock();
    // A reused card shows the picture of its latest set-up only.
    if (!me || me->_imageVersion != version) co_return;
    if (auto* image = me->experimentImage.Get()) {
        image->SetTexture(texture);
        image->gameObject().SetActive(true);
    }
    Show(me->LoadingItem, false);
}

void SingleExperimentPresenter::ClickOnButton() {
    if (clickOnExperiment) clickOnExperiment(index);
}

// The button is bound once. ClickOnButton reads the callback at click time, so a later SetUp
// redirects the click without binding again.
void SingleExperimentPresenter::Start() {
    auto* b = button.Get();
    if (!b) return;
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(this, &SingleExperimentPresenter::ClickOnButton);
}

void SingleExperimentPresenter::Describe(engine::Fields<SingleExperimentPresenter>& f) {
    f.Field("experimentImage", &SingleExperimentPresenter::experimentImage);
    f.Field("LoadingItem", &SingleExperimentPresenter::LoadingItem);
    f.Field("title", &SingleExperimentPresenter::title);
    f.Field("button", &SingleExperimentPresenter::button);
    f.Field("startList", &SingleExperimentPresenter::startList);
    f.Operation("ClickOnButton", &SingleExperimentPresenter::ClickOnButton);
}

// Calling this again adds nothing once the pools have their starting size, but it still hides the
// cards.
void ExperimentsPage::StartBefore() {
    Grow(kConsumerCards, kSchoolCards);
    HideAll();
}

// A count of 0 leaves that pool alone, and no pool ever shrinks.
void ExperimentsPage::Grow(std::size_t consumer, std::size_t school) {
    engine::Transform* parent = content.Get();
    while (listObj.size() < consumer) {
        // The side follows the pool's current size, so the pattern carries on across calls: card
        // 30, the first one beyond the starting pool, is a right one and card 31 a left one.
        auto* card =
            Make<SingleExperimentPresenter>(listObj.size() % 2 == 0 ? rightTemplate : leftTemplate, parent);
        // Stopping is needed here: a failed copy leaves the size unchanged, so the loop would
        // never end.
        if (card == nullptr) break;
        listObj.emplace_back(*card);
    }
    while (listObjB2B.size() < school) {
        auto* card = Make<meta::ChooseExperiment::SingleExperimentPresenter>(
            listObjB2B.size() % 2 == 0 ? rightB2BTemplate : leftB2BTemplate, parent);
        if (card == nullptr) break;
        listObjB2B.emplace_back(*card);
    }
}

void ExperimentsPage::HideAll() {
    for (const auto& card : listObj)
        if (auto* c = card.Get()) c->gameObject().SetActive(false);
    for (const auto& card : listObjB2B)
        if (auto* c = card.Get()) c->gameObject().SetActive(false);
}

bool ExperimentsPage::IsTutorial(const ExperimentItem& experiment) {
    return experiment.UniqueName == "TutorialAR" || experiment.UniqueName == "Tutorial3D";
}

void ExperimentsPage::SetUp(bool isB2B, const std::vector<ExperimentItem>& experimentsData,
                            const std::vector<std::string>& nameText,
                            const std::vector<std::string>& imageURL,
                            const std::vector<std::string>& courseName, const std::vector<int>& progress,
                            engine::Callback<int> action) {
    // Lets a build come before anyone has called StartBefore.
    if (listObj.empty()) StartBefore();
    HideAll();
    if (nameText.empty()) return;
    // The lists of one build run parallel to the world's experiments.
    const std::size_t count = std::min(
        {experimentsData.size(), nameText.size(), imageURL.size(), courseName.size(), progress.size()});
    if (isB2B) {
        Grow(0, count);
        // The pool size is checked too, because Grow can stop short of the count.
        for (std::size_t i = 0; i < count && i < listObjB2B.size(); ++i) {
            auto* card = listObjB2B[i].Get();
            if (card == nullptr) continue;
            const ExperimentItem& experiment = experimentsData[i];
            card->gameObject().SetActive(true);
            // A school card takes its texts from the experiment itself. Of the parallel lists it
            // reads only progress, though the others still limit the count.
            card->Setup(RoadmapModel(experiment.Title, experiment.Description, experiment.LongDescription,
                                     experiment.UniqueName, experiment.PreviewImage, {}, experiment.Id, 0, 0,
                                     true, "", progress[i], experiment.CourseName),
                        static_cast<int>(i), action);
        }
        return;
    }
    Grow(count, 0);
    for (std::size_t i = 0; i < count && i < listObj.size(); ++i) {
        auto* card = listObj[i].Get();
        if (card == nullptr) continue;
        card->gameObject().SetActive(true);
        card->SetUp(IsTutorial(experimentsData[i]), nameText[i], imageURL[i], courseName[i],
                    static_cast<int>(i), progress[i], action);
    }
}

void ExperimentsPage::Describe(engine::Fields<ExperimentsPage>& f) {
    f.Field("rightTemplate", &ExperimentsPage::rightTemplate);
    f.Field("leftTemplate", &ExperimentsPage::leftTemplate);
    f.Field("rightB2BTemplate", &ExperimentsPage::rightB2BTemplate);
    f.Field("leftB2BTemplate", &ExperimentsPage::leftB2BTemplate);
    f.Field("content", &ExperimentsPage::content);
    f.Operation("StartBefore", &ExperimentsPage::StartBefore);
}

}  // namespace lab::B2C::Meta::ExperimentPage
