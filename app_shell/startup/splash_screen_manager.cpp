/*
 * Runs a list of preload steps one after another and opens the menu when the last one has
 * succeeded. Start fills _requests through the subclass's AddSteps, then StartPageFunction checks
 * the connection and launches StartSendRequests, which awaits each step in turn. A step reports
 * failure by throwing and success by simply returning. What a step has to keep goes into
 * _dataManager, which Start sets before the steps run. The try-again button walks the same list
 * again from its first step.
 */
#include "app_shell/startup/splash_screen_manager.h"

#include <cmath>
#include <exception>
#include <set>
#include <stdexcept>
#include <utility>

#include "engine/core/delay.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/config/permission_service.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/http/network_connection_utility.h"
#include "services/achievement/achievement_service.h"
#include "services/course/course_service.h"
#include "services/karname/karname_service.h"
#include "services/study_closet/study_closet_service.h"
#include "services/world/i_world_service.h"

namespace lab {

namespace {

// Turns a missing service into an exception, which the step's task carries to StartSendRequests,
// so the run stops with the service's name in the log.
template <class TService>
std::shared_ptr<TService> Required(const char* name) {
    std::shared_ptr<TService> service = ServiceLocator::FindService<TService>();
    if (!service) throw std::logic_error(std::string("the preload found no ") + name);
    return service;
}

// Rethrowing is how the type behind an exception_ptr is recovered. The pointer must not be null,
// which holds for the one caller because it tests failure first.
std::string ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Pictures are fetched for the cache only; nobody waits for them, and a failure is the
// downloader's to log.
void PrefetchImage(const std::string& url) {
    if (url.empty()) return;
    if (auto images = ServiceLocator::FindService<DownloadImageService>())
        images->DownloadImage(url).Forget();
}

}  // namespace

std::string PreloadRunner::ProgressText(int stepIndex, int stepCount) {
    // For index 1 of 6 this is about 0.1667, times 100 about 16.67, and the cast cuts it to 16.
    // stepCount must not be zero; the run loop meets that, since its body is not entered for an
    // empty list.
    const float progress = static_cast<float>(stepIndex) / static_cast<float>(stepCount);
    return std::to_string(static_cast<int>(progress * 100.0f)) + "%";
}

std::vector<ExperienceItem> MergeWorlds(std::vector<ExperienceItem> consumer,
                                        std::vector<ExperienceItem> school) {
    std::set<std::string> known;
    // The set holds the consumer ids alone and is not extended below, so two school entries
    // sharing a new id are both appended.
    for (const ExperienceItem& world : consumer) known.insert(world.Id);
    for (ExperienceItem& world : school) {
        world.isSchool = true;
        if (!known.contains(world.Id)) consumer.push_back(std::move(world));
    }
    return consumer;
}

// Steps are added once, here and not in StartPageFunction, because a retry reuses the list and
// adding them again would double the run.
void PreloadRunner::Start() {
    if (auto* button = tryAgainButton.Get())
        _tryAgain = button->onClick.AddListener(this, &PreloadRunner::StartPageFunction);
    _dataManager = ServiceLocator::FindService<IDataManager>();
    AddSteps();
    StartPageFunction();
}

void PreloadRunner::OnDestroy() {
    if (auto* button = tryAgainButton.Get()) button->onClick.RemoveListener(_tryAgain);
}

// Also the try-again handler. Without a connection it switches the panels and starts no run, so a
// later press begins again at this check.
void PreloadRunner::StartPageFunction() {
    const bool reachable = NetworkConnectionUtility::IsConnectedToInternet();
    if (auto* ok = interAccessOk.Get()) ok->SetActive(reachable);
    if (auto* failed = interAccessFailed.Get()) failed->SetActive(!reachable);
    if (reachable) StartSendRequests().Forget();
}

engine::Task<void> PreloadRunner::StartSendRequests() {
    auto self = engine::WeakSelf(this);
    // A failure left from the previous run would otherwise send a successful retry into the
    // failure branch at the end.
    _Faildrequests.clear();
    const int count = static_cast<int>(_requests.size());
    // Copied into the coroutine so that the pause length and the menu name do not depend on the
    // component after an await.
    const Variant variant = _variant;
    for (int i = 0; i < count; ++i) {
        PreloadRunner* me = self.Lock();
        if (!me) co_return;
        std::exception_ptr failure;
        try {
            auto step = me->_requests[static_cast<std::size_t>(i)]();
            co_await step;
        } catch (...) {
            failure = std::current_exception();
        }
        // The component may have been destroyed while the step ran, for instance by another scene
        // load, so the pointer is taken anew before its members are used.
        me = self.Lock();
        if (!me) co_return;
        if (failure) {
            engine::Log::Error("preload step " + std::to_string(i + 1) + " failed: " + ErrorText(failure));
            me->_Faildrequests.push_back(i);
            break;
        }
        if (auto* text = me->progressText.Get()) text->SetText(ProgressText(i, count));
        if (auto* slider = me->progressSlider.Get())
            slider->SetValue(static_cast<float>(i) / static_cast<float>(count));
        // The school value of 0 skips the wait altogether; the consumer's two steps at 0.5 add one
        // second in total.
        if (variant.pauseAfterStep > 0.0f) {
            auto pausing = engine::Delay(variant.pauseAfterStep);
            co_await pausing;
        }
    }
    // The last pause comes after the loop's own check, so the component is looked up once more.
    PreloadRunner* me = self.Lock();
    if (!me) co_return;
    if (!me->_Faildrequests.empty()) {
        if (auto* ok = me->interAccessOk.Get()) ok->SetActive(false);
        if (auto* failed = me->interAccessFailed.Get()) failed->SetActive(true);
        if (auto* button = me->tryAgainButton.Get()) button->gameObject().SetActive(true);
        co_return;
    }
    engine::SceneManager::LoadScene(variant.menuScene);
}

engine::Task<void> PreloadRunner::DownloadAllAchevementImage() {
    const std::string userId =
        _dataManager ? _dataManager->GetValue<UserId>().Value.value_or("") : std::string();
    // Without a stored user id the step ends as a success and sends no request; a missing
    // achievement list below ends it the same way.
    if (userId.empty()) co_return;
    auto achievements = Required<AchievementService>("AchievementService");
    auto fetching = achievements->GetUserAchievements(userId);
    auto categories = co_await fetching;
    if (!categories) co_return;
    for (const UserAchievmentContainerModel& category : *categories) {
        for (const UserAchievementModel& achievement : category.achievements)
            PrefetchImage(achievement.imageUrl);
    }
}

engine::Task<void> PreloadRunner::SendPermission() {
    engine::Log::Info("SendPermission");
    auto permissions = Required<PermissionService>("PermissionService");
    auto reporting = permissions->CheckPermissionChanged();
    co_await reporting;
}

void PreloadRunner::Describe(engine::Fields<PreloadRunner>& f) {
    f.Field("tryAgainButton", &PreloadRunner::tryAgainButton);
    f.Field("progressText", &PreloadRunner::progressText);
    f.Field("progressSlider", &PreloadRunner::progressSlider);
    f.Field("interAccessOk", &PreloadRunner::interAccessOk);
    f.Field("interAccessFailed", &PreloadRunner::interAccessFailed);
    f.Operation("StartPageFunction", &PreloadRunner::StartPageFunction);
}

// The order fixes which percentage each step produces: the profile step, third of six, shows 33%.
// The lambdas call the members when the run reaches them, so nothing is requested while the list
// is built.
void SplashScreenManager::AddSteps() {
    _requests.push_back([this] { return RequestToGetCourse(); });
    _requests.push_back([this] { return DownloadAllAchevementImage(); });
    _requests.push_back([this] { return GetUserProfile(); });
    _requests.push_back([this] { return GetAllStudyCloset(); });
    _requests.push_back([this] { return GetKarname(); });
    _requests.push_back([this] { return SendPermission(); });
}

engine::Task<void> SplashScreenManager::RequestToGetCourse() {
    auto courses = Required<CourseService>("CourseService");
    auto fetching = courses->GetCourses();
    co_await fetching;
}

engine::Task<void> SplashScreenManager::GetUserProfile() {
    const std::string degree = _dataManager->GetValue<Degree>().Value.value_or("");
    // The lambda below owns this copy, so the store stays alive even if the component is gone when
    // the write runs.
    std::shared_ptr<IDataManager> store = _dataManager;
    auto karname = Required<KarnameService>("KarnameService");
    auto fetching = karname->FetchUserStats(degree);
    const UserStatModel stats = co_await fetching;
    const int coins = stats.OverallCoin;
    std::function<void()> storeCoins = [store, coins] { store->SetValue<CoinAmount>(coins); };
    auto storing = engine::Dispatcher::Main().Enqueue(std::move(storeCoins));
    // Waiting for the queued write keeps the step open until the coins are stored.
    co_await storing;
}

engine::Task<void> SplashScreenManager::GetAllStudyCloset() {
    const std::string degree = _dataManager->GetValue<Degree>().Value.value_or("");
    auto closet = Required<StudyClosetService>("StudyClosetService");
    auto fetching = closet->GetAllItems(degree);
    std::shared_ptr<std::vector<StudyClosetItemModel>> items = co_await fetching;
    // A grade without closet items is a state the server may well be in; only no list fails.
    if (!items) throw std::runtime_error("items is null");
    for (const StudyClosetItemModel& item : *items) PrefetchImage(item.ImageUrl);
    // The filters are requested without waiting, so their outcome does not decide whether the step
    // succeeds.
    closet->GetStudyClosetFilters().Forget();
}

engine::Task<void> SplashScreenManager::GetKarname() {
    const std::string degree = _dataManager->GetValue<Degree>().Value.value_or("");
    auto karname = Required<KarnameService>("KarnameService");
    auto stats = karname->FetchUserStats(degree);
    // Neither result is used here; awaiting them makes a failure count and starts the row fetch
    // after the stats are done.
    co_await stats;
    auto rows = karname->FetchAllKarname("all", "");
    co_await rows;
}

void SplashScreenManager::StartAppAgain() {
    engine::SceneManager::LoadScene("IntroPage");
}

void SplashScreenManager::Describe(engine::Fields<SplashScreenManager>& f) {
    f.Base<PreloadRunner>();
    f.Operation("StartAppAgain", &SplashScreenManager::StartAppAgain);
}

void SplashScreenManagerB2C::AddSteps() {
    _requests.push_back([this] { return RequestGetWorld(); });
    _requests.push_back([this] { return SendPermission(); });
}

engine::Task<void> SplashScreenManagerB2C::RequestGetWorld() {
    std::shared_ptr<IDataManager> store = _dataManager;
    auto worlds = Required<IWorldService>("IWorldService");
    auto fetching = worlds->GetWorld();
    std::shared_ptr<GetWorldResponse> consumer = co_await fetching;
    // A first world without experiments is valid: only a missing or empty list fails the step.
    if (!consumer || consumer->Worlds.empty()) throw std::runtime_error("the world list is empty");
    if (!consumer->Worlds.front().ExperimentsData.empty())
        engine::Log::Info(consumer->Worlds.front().ExperimentsData.front().UniqueName);
    auto fetchingSchool = worlds->GetWorldSchool();
    std::shared_ptr<GetWorldResponse> school = co_await fetchingSchool;
    // A null school answer counts as an empty list and leaves the consumer worlds alone, while an
    // exception from that request still fails the whole step.
    std::vector<ExperienceItem> merged = MergeWorlds(
        std::move(consumer->Worlds), school ? std::move(school->Worlds) : std::vector<ExperienceItem>{});
    // Taken now because merged is moved into the store on the next line.
    const std::size_t count = merged.size();
    store->SetValue<WorldData>(std::make_shared<std::vector<ExperienceItem>>(std::move(merged)));
    engine::Log::Info("World number" + std::to_string(count));
}

void SplashScreenManagerB2C::Describe(engine::Fields<SplashScreenManagerB2C>& f) {
    f.Base<PreloadRunner>();
}

}  // namespace lab
