/*
 * Builds the world cards, runs the header and the sliding panel, and decides whether a tap on a
 * card may change the world. The card build and the tap each read the stored worlds, fetch the
 * profile and judge it with IsLocked, so a card's look and the later check follow one rule. A card
 * knows its world only by position: the tap passes from the button through SelectedItem to
 * OnCLickChangeWorld, and on to changeTab if access is granted. SetUpWorldPresent comes first, as
 * it supplies that callback and the data manager.
 */
#include "menus/worlds/world_presenter.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "engine/core/log.h"
#include "engine/tween/transform_tweens.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/service_locator.h"
#include "menus/picture_download.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"

namespace lab {

namespace {

// Skips a reference that is unset or whose object is gone, so callers need no check of their own.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (auto* o = object.Get()) o->SetActive(shown);
}

void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* l = label.Get()) l->SetText(std::move(text));
}

// The profile of the signed-in student: null without the consumer client (the other variant), which
// leaves every world open; nothing (logged with `what`) when it could not be had.
engine::Task<std::optional<std::shared_ptr<UserProfileData>>> Profile(std::string what) {
    auto accounts = ServiceLocator::FindService<b2c::IAuthenticateUserService>();
    auto data = ServiceLocator::FindService<IDataManager>();
    // This is a filled optional holding a null pointer, not an empty one. Callers stop on an empty
    // optional but carry on with a null profile, so the two must not be merged.
    if (!accounts) co_return std::shared_ptr<UserProfileData>();
    const std::string phone = data ? data->GetValue<PhoneNumber>().Text() : std::string();
    try {
        engine::Task<std::shared_ptr<UserProfileData>> fetch = accounts->GetUserInfo(phone);
        co_return co_await fetch;
    } catch (const std::exception& e) {
        engine::Log::Warning(what + ": " + e.what());
    }
    co_return std::nullopt;
}

// With an access map of {"a": false, "b": true}, "a" is locked, while "b" and an unlisted "c" are
// open.
bool IsLocked(const UserProfileData* profile, const std::string& worldId) {
    if (profile == nullptr) return false;
    auto found = profile->WorldAccess.find(worldId);
    return found != profile->WorldAccess.end() && !found->second;
}

// Returns a copy, so a caller can keep using its list across a wait even if the stored one is
// replaced meanwhile. No data manager and no stored list both give an empty result.
std::vector<ExperienceItem> Worlds(IDataManager* data) {
    if (data == nullptr) return {};
    const auto stored = data->GetValue<WorldData>().Value;
    return stored ? *stored : std::vector<ExperienceItem>{};
}

CourseCounts CountByCourse(const ExperienceItem& world) {
    CourseCounts counts;
    for (const ExperimentItem& experiment : world.ExperimentsData) {
        // A linear search in a vector keeps the courses in order of first appearance, which a
        // sorted map would lose. Experiments of courses B, A, B give (B, 2), (A, 1).
        auto found = std::find_if(counts.begin(), counts.end(),
                                  [&](const auto& entry) { return entry.first == experiment.CourseName; });
        if (found == counts.end())
            counts.emplace_back(experiment.CourseName, 1);
        else
            ++found->second;
    }
    return counts;
}

}  // namespace

void WorldItem::SetUp(engine::Callback<int> selectAction, int position, const std::string& image,
                      const std::string& title, const std::string& /*description*/, int /*coin*/, int diamond,
                      CourseCounts expItem, int modActive) {
    // The callback and the position are set at once, ahead of the picture, so a tap already works
    // while Fill is still waiting.
    SelectedItem = std::move(selectAction);
    index = position;
    Fill(image, title, diamond, std::move(expItem), modActive).Forget();
}

engine::Task<void> WorldItem::Fill(std::string image, std::string title, int diamond, CourseCounts expItem,
                                   int modActive) {
    // The card can be destroyed during the download, for instance by a newer build, so after the
    // wait its members are reached only through the locked pointer.
    auto self = engine::WeakSelf(this);
    engine::Task<std::shared_ptr<engine::Texture2D>> picture = DownloadPicture(image);
    std::shared_ptr<engine::Texture2D> texture = co_await picture;
    auto* me = self.Lock();
    if (!me) co_return;
    if (auto* raw = me->rawImage.Get()) raw->SetTexture(texture);
    SetLabel(me->textTitle, title);
    SetLabel(me->textDescription, "");
    for (const auto& [course, count] : expItem)
        engine::Log::Info(" key" + course + " value" + std::to_string(count));
    SetLabel(me->textDescription, DescriptionOf(expItem));
    Show(me->imageDiamond, diamond != 0);
    // A cost of 0 shows the word for "free" and hides the diamond; a cost of 5 shows "5" beside
    // it.
    SetLabel(me->textGem, diamond != 0 ? std::to_string(diamond) : std::string("رایگان"));
    // Hidden whatever the access; only the two objects below depend on it.
    for (const auto& dim : me->DeactiveItem) Show(dim, false);
    // The two tests are opposites, so one look replaces the other when a card is filled again. A
    // value other than kLocked counts as open.
    Show(me->LockItem, modActive == kLocked);
    Show(me->unLockItem, modActive != kLocked);
}

std::string WorldItem::DescriptionOf(const CourseCounts& expItem) {
    std::string text;
    for (std::size_t i = 0; i < expItem.size(); ++i) {
        text += " " + std::to_string(expItem[i].second) + " ";
        text += " آزمایش ";
        text += " " + expItem[i].first + " ";
        // The break goes only between entries: one course gives a single line, and an empty list
        // gives an empty text.
        if (i + 1 < expItem.size()) text += " \n ";
    }
    return text;
}

void WorldItem::OnSelectedButtonClick() {
    if (SelectedItem) SelectedItem(index);
}

void WorldItem::Start() {
    auto* button = buttonSeleted.Get();
    if (!button) return;
    // Clears listeners added earlier, including one from a previous Start, so that a tap reports
    // the position once.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([self = engine::Ref<WorldItem>(*this)] {
        if (auto* me = self.Get()) me->OnSelectedButtonClick();
    });
}

void WorldItem::Describe(engine::Fields<WorldItem>& f) {
    f.Field("rawImage", &WorldItem::rawImage);
    f.Field("textTitle", &WorldItem::textTitle);
    f.Field("textDescription", &WorldItem::textDescription);
    f.Field("imageDiamond", &WorldItem::imageDiamond);
    f.Field("textGem", &WorldItem::textGem);
    f.Field("buttonSeleted", &WorldItem::buttonSeleted);
    f.Field("DeactiveItem", &WorldItem::DeactiveItem);
    f.Field("LockItem", &WorldItem::LockItem);
    f.Field("unLockItem", &WorldItem::unLockItem);
    f.Operation("OnSelectedButtonClick", &WorldItem::OnSelectedButtonClick);
}

void WorldHeader::Start() {
    if (auto* button = buttonChangeWorld.Get()) {
        // Removes only the listener this header added before, unlike the card's Start, which
        // clears them all; other listeners on the button stay.
        button->onClick.RemoveListener(_click);
        _click = button->onClick.AddListener(this, &WorldHeader::ShowPanelChangeWorld);
    }
    _downloadImageService = ServiceLocator::FindService<DownloadImageService>();
    auto data = ServiceLocator::FindService<IDataManager>();
    // The value -1 marks that the panel has not yet opened by itself. It is set to 0 before the
    // panel opens, so a later Start that reads 0 returns here.
    if (!data || data->GetValue<OpenApp>().Value != -1) return;
    data->SetValue<OpenApp>(0);
    ShowPanelChangeWorld();
}

void WorldHeader::ShowPanelChangeWorld() {
    if (auto* panel = worldPresenter.Get()) panel->OpenPanel();
    engine::Log::Info("Show Panel ChangeWorld");
}

void WorldHeader::SetUp(const std::string& worldSprite, const std::string& title) {
    Show(worldSprite, title).Forget();
}

engine::Task<void> WorldHeader::Show(std::string worldSprite, std::string title) {
    auto self = engine::WeakSelf(this);
    // Numbers the request so that the answer can be matched to it. If world A takes 1 and world B
    // takes 2, A's late picture finds _shown at 2 and is dropped together with its title.
    const int shown = ++_shown;
    engine::Task<std::shared_ptr<engine::Texture2D>> picture = DownloadPicture(worldSprite);
    std::shared_ptr<engine::Texture2D> texture = co_await picture;
    auto* me = self.Lock();
    if (!me || me->_shown != shown) co_return;
    if (auto* image = me->imageWorld.Get()) image->SetTexture(texture);
    SetLabel(me->textTitle, title);
}

void WorldHeader::Describe(engine::Fields<WorldHeader>& f) {
    f.Field("imageWorld", &WorldHeader::imageWorld);
    f.Field("textTitle", &WorldHeader::textTitle);
    f.Field("buttonChangeWorld", &WorldHeader::buttonChangeWorld);
    f.Field("worldPresenter", &WorldHeader::worldPresenter);
    f.Operation("ShowPanelChangeWorld", &WorldHeader::ShowPanelChangeWorld);
}

void WorldPresenter::SetUpWorldPresent(engine::Callback<int> action) {
    changeTab = std::move(action);
    // Has to precede GenerateWorldItems, which reads the worlds through this handle before its
    // first wait; a null handle yields no cards.
    _dataManager = ServiceLocator::FindService<IDataManager>();
    GenerateWorldItems();
}

void WorldPresenter::GenerateWorldItems() {
    Generate().Forget();
}

engine::Task<void> WorldPresenter::Generate() {
    auto self = engine::WeakSelf(this);
    const int version = ++_generateVersion;
    // Read before the wait, so the cards show the list as it was when the build began.
    const std::vector<ExperienceItem> worlds = Worlds(_dataManager.get());
    engine::Task<std::optional<std::shared_ptr<UserProfileData>>> fetch =
        Profile("the worlds could not be checked against the profile");
    const std::optional<std::shared_ptr<UserProfileData>> answer = co_await fetch;
    if (!answer) co_return;
    const std::shared_ptr<UserProfileData>& profile = *answer;
    auto* me = self.Lock();
    if (!me || me->_generateVersion != version) co_return;
    // The old cards go only after both early returns, and nothing below waits, so the old set is
    // replaced in one go.
    for (const auto& card : me->worldItems)
        if (auto* c = card.Get()) engine::Object::Destroy(c->gameObject());
    me->worldItems.clear();
    engine::Ref<WorldPresenter> ref(*me);
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        const ExperienceItem& world = worlds[i];
        // Even positions use the left template and odd ones the right, so worlds 0, 1, 2 alternate
        // left, right, left.
        const std::shared_ptr<engine::Template>& templ = i % 2 == 0 ? me->templateLeft : me->templateRight;
        // Ends the build but keeps the cards made so far: with only the right template missing,
        // world 0 gets a card and the loop stops at world 1.
        if (!templ || !me->content) break;
        engine::GameObject& copy = templ->Instantiate(me->content.Get());
        copy.SetActive(true);
        auto* card = copy.GetComponent<WorldItem>();
        // Skipping is harmless to the numbering, because cards carry i, the world's place in the
        // stored list, and not their place in worldItems.
        if (!card) continue;
        const int modActive = IsLocked(profile.get(), world.Id) ? WorldItem::kLocked : WorldItem::kOpen;
        card->SetUp(
            [ref](int index) {
                // The card holds the panel by a reference that can go empty, so a tap after the
                // panel is destroyed does nothing.
                if (auto* panel = ref.Get()) panel->OnCLickChangeWorld(index);
            },
            static_cast<int>(i), world.Image, world.Slug, "", 0, world.Diamond, CountByCourse(world),
            modActive);
        me->worldItems.emplace_back(*card);
    }
}

void WorldPresenter::OnCLickChangeWorld(int index) {
    ChangeWorld(index).Forget();
}

engine::Task<void> WorldPresenter::ChangeWorld(int index) {
    auto self = engine::WeakSelf(this);
    const std::vector<ExperienceItem> worlds = Worlds(_dataManager.get());
    // The list is read anew and may have changed since the cards were built. With 3 worlds,
    // positions 0 to 2 pass, while -1 and 3 end here.
    if (index < 0 || index >= static_cast<int>(worlds.size())) co_return;
    const std::string worldId = worlds[index].Id;
    engine::Task<std::optional<std::shared_ptr<UserProfileData>>> fetch =
        Profile("the world's access could not be checked");
    const std::optional<std::shared_ptr<UserProfileData>> answer = co_await fetch;
    if (!answer) co_return;
    const std::shared_ptr<UserProfileData>& profile = *answer;
    auto* me = self.Lock();
    if (!me) co_return;
    // Logs only that the profile lists the world, which is also true of a locked one; the decision
    // is made below.
    if (profile && profile->WorldAccess.contains(worldId)) engine::Log::Info("Find World");
    // Judged on a profile fetched for this tap and not on the card's look, so access that changed
    // after the cards were built takes effect at once.
    if (IsLocked(profile.get(), worldId)) {
        if (auto popups = ServiceLocator::FindService<IPopupManager>())
            popups->OpenPopup<Popup_Message>(true)->Setup(
                "امتیاز کافی ندارید!",
                "برای باز کردن این جهان، باید امتیاز بیشتری جمع کنید تا بتوانید وارد آن شوید.", [] {},
                nullptr, "متوجه شدم", "");
        co_return;
    }
    if (me->changeTab) me->changeTab(index);
    me->ClosePanel();
}

void WorldPresenter::OpenPanel() {
    // The menu object and the panel take turns: it is hidden while the panel is in and shown again
    // by ClosePanel.
    Show(menu, false);
    Slide(0.0f);
}

void WorldPresenter::ClosePanel() {
    Show(menu, true);
    // The panel is put away by position alone; its object is not deactivated here.
    Slide(kHiddenY);
}

void WorldPresenter::Slide(float y) {
    // Only the first child moves, not this object itself, so without a child there is nothing to
    // slide.
    if (transform().childCount() == 0) return;
    // A slide the other way that still runs would fight this one.
    _slide.Kill();
    // Kept so that the next call can stop it.
    _slide = engine::TweenLocalMove(*transform().GetChild(0), {0, y, 0}, kSlideSeconds);
}

void WorldPresenter::Describe(engine::Fields<WorldPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("menu", &WorldPresenter::menu);
    f.Field("templateRight", &WorldPresenter::templateRight);
    f.Field("templateLeft", &WorldPresenter::templateLeft);
    f.Field("content", &WorldPresenter::content);
    f.Operation("GenerateWorldItems", &WorldPresenter::GenerateWorldItems);
    f.Operation("OpenPanel", &WorldPresenter::OpenPanel);
    f.Operation("ClosePanel", &WorldPresenter::ClosePanel);
}

}  // namespace lab
