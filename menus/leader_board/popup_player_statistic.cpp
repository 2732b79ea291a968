/*
 * Fills a popup with one player's statistics and fetches its pictures in the background.
 * Popup_PlayerStatistic::Setup stores the model, then four steps read it back: avatar, plain
 * texts, lesson rows and badges. Rows and badges are template copies placed under a parent, and
 * the presenter found on a copy receives its values. Avatar and badges both go through PutPicture,
 * which resolves its target only after the download, so the texts and rows do not wait for a
 * picture.
 */
#include "menus/leader_board/popup_player_statistic.h"

#include <algorithm>

#include "engine/math/number_format.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/service_locator.h"

namespace lab {
namespace {

// No address (or no picture behind it) leaves the image as it is.
engine::Task<> PutPicture(engine::Ref<engine::RawImage> target, std::string url) {
    auto images = ServiceLocator::FindService<DownloadImageService>();
    if (!images || url.empty()) co_return;
    auto download = images->DownloadImage(url);
    // The target is resolved after this suspension, not before, because the image may be gone by
    // the time the download ends. Both parameters are taken by value, so the coroutine still has
    // its own copies when it resumes.
    std::shared_ptr<engine::Texture2D> texture = co_await download;
    if (auto* image = target.Get(); image && texture) image->SetTexture(texture);
}

}  // namespace

void LessonStatisticColor::Describe(engine::Fields<LessonStatisticColor>& f) {
    f.Field("id", &LessonStatisticColor::id);
    f.Field("color", &LessonStatisticColor::color);
}

void LessonStatisticItemPresenter::Setup(int id, const std::string& lessonName, int gemAmount) {
    lessonId = id;
    if (auto* text = lessonNameText.Get()) text->SetText(lessonName);
    if (auto* text = gemAmountText.Get()) text->SetText(engine::ToString(gemAmount));
    SetColor(id);
}

void LessonStatisticItemPresenter::SetColor(int id) {
    // The first entry with a matching id wins; a later duplicate has no effect.
    auto entry = std::find_if(colors.begin(), colors.end(),
                              [id](const LessonStatisticColor& candidate) { return candidate.id == id; });
    if (entry == colors.end()) return;
    // Name and background take the same colour, while the gem amount keeps the one from the
    // template.
    if (auto* text = lessonNameText.Get()) text->SetColor(entry->color);
    if (auto* image = backGroundImage.Get()) image->SetColor(entry->color);
}

void LessonStatisticItemPresenter::Describe(engine::Fields<LessonStatisticItemPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("lessonNameText", &LessonStatisticItemPresenter::lessonNameText);
    f.Field("gemAmountText", &LessonStatisticItemPresenter::gemAmountText);
    f.Field("backGroundImage", &LessonStatisticItemPresenter::backGroundImage);
    f.Field("lessonId", &LessonStatisticItemPresenter::lessonId);
    f.Field("colors", &LessonStatisticItemPresenter::colors);
}

engine::Task<> AchievementItemPresenter::Setup(std::string imageUrl) {
    // This is no coroutine itself: it hands on PutPicture's task, which works on a copy of the
    // reference and does not use this presenter after the call.
    return PutPicture(achievementImage, std::move(imageUrl));
}

void AchievementItemPresenter::Describe(engine::Fields<AchievementItemPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("achievementImage", &AchievementItemPresenter::achievementImage);
}

void Popup_PlayerStatistic::Setup(UserStatisticModel statisticModel) {
    // The model has to be stored before the steps below, since they take no arguments and read it
    // from the member.
    _statisticModel = std::move(statisticModel);
    SetAvatar().Forget();
    SetStaticText();
    SetLessonData();
    SetAchievementData();
}

engine::Task<> Popup_PlayerStatistic::SetAvatar() {
    return PutPicture(avatar, _statisticModel.AvatarUrl.value_or(""));
}

void Popup_PlayerStatistic::SetStaticText() {
    // An absent value writes an empty string, so the template's placeholder text does not stay on
    // the card.
    const auto put = [](const engine::Ref<engine::Text>& label, const std::optional<std::string>& value) {
        if (auto* text = label.Get()) text->SetText(value.value_or(""));
    };
    put(name, _statisticModel.Name);
    put(school, _statisticModel.SchoolName);
    put(city, _statisticModel.city);
    put(score, _statisticModel.Score);
    put(level, _statisticModel.Level);
}

void Popup_PlayerStatistic::SetLessonData() {
    engine::Transform* parent = lessonParent.Get();
    if (!parent || !LessonStatisticItem || !_statisticModel.LessonStatistics) return;
    // The copy is made before its presenter is looked up, so a template without that component
    // still adds a row, just an unfilled one. The lesson's score is what the row shows as its gem
    // amount.
    for (const LessonStatisticModel& lesson : *_statisticModel.LessonStatistics)
        if (auto* row = LessonStatisticItem->Instantiate(parent).GetComponent<LessonStatisticItemPresenter>())
            row->Setup(lesson.id, lesson.name.value_or(""), lesson.score);
}

void Popup_PlayerStatistic::SetAchievementData() {
    engine::Transform* parent = achievementParent.Get();
    if (!parent || !AchievementItem || !_statisticModel.UserAchievementImages) return;
    // A badge without an address still gets its copy; PutPicture returns early on the empty string
    // and the template's picture stays.
    for (const UserAchievementImageModel& badge : *_statisticModel.UserAchievementImages)
        if (auto* item = AchievementItem->Instantiate(parent).GetComponent<AchievementItemPresenter>())
            item->Setup(badge.ImageUrl.value_or("")).Forget();
}

// _statisticModel is not listed here, as it is handed over at run time through Setup.
void Popup_PlayerStatistic::Describe(engine::Fields<Popup_PlayerStatistic>& f) {
    f.Base<BasePopup>();
    f.Field("name", &Popup_PlayerStatistic::name);
    f.Field("school", &Popup_PlayerStatistic::school);
    f.Field("city", &Popup_PlayerStatistic::city);
    f.Field("score", &Popup_PlayerStatistic::score);
    f.Field("level", &Popup_PlayerStatistic::level);
    f.Field("LessonStatisticItem", &Popup_PlayerStatistic::LessonStatisticItem);
    f.Field("AchievementItem", &Popup_PlayerStatistic::AchievementItem);
    f.Field("lessonParent", &Popup_PlayerStatistic::lessonParent);
    f.Field("achievementParent", &Popup_PlayerStatistic::achievementParent);
    f.Field("avatar", &Popup_PlayerStatistic::avatar);
}

}  // namespace lab
