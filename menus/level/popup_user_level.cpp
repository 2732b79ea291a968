/*
 * Shows a student's level, diamonds and one progress bar per subject, and turns two buttons into
 * page requests. Popup_UserLevel::Setup stores the optional statistics, wires the buttons whether
 * or not there are any, then lets FetchStatData and SetUserLevel fill the rest from the stored
 * copy. GenerateAchievements makes a template copy for each subject and passes the numbers to
 * LessonAchievementPresenter, which turns them into a bar value, a text and colours. A button
 * closes the popup first and then sends its request through the event manager.
 */
#include "menus/level/popup_user_level.h"

#include <algorithm>
#include <memory>

#include "engine/math/number_format.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/event_manager.h"
#include "menus/navigation/menu_events.h"

namespace lab {
namespace {

// Without an event manager the request is dropped silently. The second event argument is the page
// base, which both links leave at 0.
void AskForPage(PageType page) {
    if (auto events = ServiceLocator::FindService<IEventManager>())
        events->Propagate(PageChangeEvent(page, 0));
}

}  // namespace

float LessonAchievementPresenter::Fraction(float completeLesson, float allLesson) {
    // A subject that offers nothing would divide by zero; a sum above its maximum still fills the bar.
    if (completeLesson <= 0.0f || allLesson <= 0.0f) return 0.0f;
    // Both operands are positive here, so only the upper limit can take effect: 5 of 20 gives
    // 0.25, while 30 of 20 gives 1.5 and is cut to 1.
    return std::clamp(completeLesson / allLesson, 0.0f, 1.0f);
}

void LessonAchievementPresenter::Setup(const std::string& subject, float completeLesson, float allLesson,
                                       engine::Color primaryColor, engine::Color secondaryColor) {
    if (auto* bar = lessonSlider.Get()) bar->SetValue(Fraction(completeLesson, allLesson));
    // The text shows the numbers as given, not the limited fraction: 30 of 20 fills the bar but
    // still reads as 30 and 20.
    if (auto* text = achievementText.Get())
        text->SetText(engine::Format("{0} از {1}", completeLesson, allLesson));
    if (auto* text = subjectText.Get()) {
        text->SetText(subject);
        text->SetColor(primaryColor);
    }
    // The secondary colour goes to the background alone; stroke, slider image and subject name
    // share the primary one.
    if (auto* image = achievementBackGround.Get()) image->SetColor(secondaryColor);
    if (auto* image = achievementStroke.Get()) image->SetColor(primaryColor);
    if (auto* image = achievementSlider.Get()) image->SetColor(primaryColor);
}

void LessonAchievementPresenter::Describe(engine::Fields<LessonAchievementPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("subjectText", &LessonAchievementPresenter::subjectText);
    f.Field("lessonSlider", &LessonAchievementPresenter::lessonSlider);
    f.Field("achievementText", &LessonAchievementPresenter::achievementText);
    f.Field("achievementBackGround", &LessonAchievementPresenter::achievementBackGround);
    f.Field("achievementStroke", &LessonAchievementPresenter::achievementStroke);
    f.Field("achievementSlider", &LessonAchievementPresenter::achievementSlider);
}

// Moving the statistics into the member comes first because the later steps read them from there.
// FetchStatData must run after the total is written, as both use scoresText: with totalXp 420 and
// OverallDiamond 57 the label ends as 57.
void Popup_UserLevel::Setup(std::optional<UserStatModel> statModel) {
    _userStatModel = std::move(statModel);
    if (_userStatModel) {
        if (auto* text = levelText.Get()) text->SetText(engine::ToString(_userStatModel->Level));
        if (auto* text = scoresText.Get())
            text->SetText(engine::Format(kScoresFormat, _userStatModel->totalXp));
    }
    if (auto* button = showRecordsButton.Get()) {
        // Removing the previous token before adding keeps a repeated Setup from opening the page
        // twice on one tap. On the first call the token still has its default value.
        button->onClick.RemoveListener(_onRecords);
        _onRecords = button->onClick.AddListener(this, &Popup_UserLevel::OpenRecordsPopup);
    }
    if (auto* button = showScoresButton.Get()) {
        button->onClick.RemoveListener(_onScores);
        _onScores = button->onClick.AddListener(this, &Popup_UserLevel::OpenScoresPopup);
    }
    FetchStatData();
    SetUserLevel();
}

// No request is sent from here; the data is what Setup has already stored.
void Popup_UserLevel::FetchStatData() {
    if (!_userStatModel) return;
    GenerateAchievements();
    // The total shown first gives way to the diamonds; the label keeps the bare number.
    if (auto* text = scoresText.Get()) text->SetText(engine::ToString(_userStatModel->OverallDiamond));
}

void Popup_UserLevel::SetUserLevel() {
    // Statistics that have not arrived yet leave the template's texts.
    if (!_userStatModel) return;
    if (auto* text = currentLevelNameText.Get()) text->SetText(_userStatModel->currentLevelName.value_or(""));
    // The format takes the missing points first and the next level second, so 80 and "دانشمند"
    // fill {0} and {1} in that order.
    if (auto* text = reminderText.Get())
        text->SetText(
            engine::Format(kReminderFormat, _userStatModel->remainingXp, _userStatModel->nextLevel));
}

void Popup_UserLevel::GenerateAchievements() {
    engine::Transform* parent = achievementParent.Get();
    if (!parent || !achievementPresenter || !_userStatModel) return;
    for (const SubjectStatModel& subject : _userStatModel->SubjectStats) {
        auto* bar = achievementPresenter->Instantiate(parent).GetComponent<LessonAchievementPresenter>();
        // A copy without the presenter stays under the parent unfilled, and the remaining subjects
        // still get their bars.
        if (!bar) continue;
        // The colours cross: the subject's secondary colour is the bar's main one.
        bar->Setup(subject.SubjectName.value_or(""), static_cast<float>(subject.TotalDiamond),
                   static_cast<float>(subject.maxDiamond), subject.SecondaryColor, subject.PrimaryColor);
    }
}

void Popup_UserLevel::OpenRecordsPopup() {
    // The popup is already closing when listeners hear the page request. AskForPage is a free
    // function, so nothing of the popup is needed after the close.
    ClosePopup();
    AskForPage(PageType::Karname);
}

void Popup_UserLevel::OpenScoresPopup() {
    ClosePopup();
    AskForPage(PageType::Leaderboard);
}

engine::Task<> Popup_UserLevel::DownloadLevelImage(std::string url) {
    // The weak handle is taken before the suspension, while the popup is known to exist.
    auto self = engine::WeakSelf(this);
    auto images = ServiceLocator::FindService<DownloadImageService>();
    if (!images) co_return;
    auto download = images->DownloadImage(url);
    std::shared_ptr<engine::Texture2D> texture = co_await download;
    // After the wait the popup may be gone, so members are reached through the locked pointer and
    // not through the implicit this.
    Popup_UserLevel* me = self.Lock();
    if (!me || !texture) co_return;
    if (auto* image = me->levelImage.Get()) image->SetTexture(texture);
}

void Popup_UserLevel::OnDestroy() {
    // The listeners were added with this popup as their receiver, so they are taken off when it is
    // destroyed. A button that no longer resolves is skipped.
    if (auto* button = showRecordsButton.Get()) button->onClick.RemoveListener(_onRecords);
    if (auto* button = showScoresButton.Get()) button->onClick.RemoveListener(_onScores);
}

// The stored statistics and the two listener tokens are not listed, since Setup fills them at run
// time.
void Popup_UserLevel::Describe(engine::Fields<Popup_UserLevel>& f) {
    f.Base<BasePopup>();
    f.Field("levelImage", &Popup_UserLevel::levelImage);
    f.Field("levelText", &Popup_UserLevel::levelText);
    f.Field("scoresText", &Popup_UserLevel::scoresText);
    f.Field("currentLevelNameText", &Popup_UserLevel::currentLevelNameText);
    f.Field("reminderText", &Popup_UserLevel::reminderText);
    f.Field("achievementPresenter", &Popup_UserLevel::achievementPresenter);
    f.Field("achievementParent", &Popup_UserLevel::achievementParent);
    f.Field("showRecordsButton", &Popup_UserLevel::showRecordsButton);
    f.Field("showScoresButton", &Popup_UserLevel::showScoresButton);
}

}  // namespace lab
