/*
 * Runs one exam level from opening to result: it loads the level, steps through its questions,
 * counts down the time, collects the checked answers and sends them to the server. Setup leads
 * through Open to ShowLevel, which shows the first question and starts the countdown; a completed
 * level first reads its stored answers and is shown as a review without a timer. The question view
 * does the grading, while this class keeps the chosen texts in _selectedAnswer until a send
 * succeeds. Sending is asynchronous and can overlap with the result popup, so a counter and a
 * popup reference let a late result still reach it.
 */
#include "menus/quest/quest_experiment_presenter.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/log.h"
#include "engine/math/number_format.h"
#include "engine/tween/transform_tweens.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_no_internet.h"
#include "infrastructure/service_locator.h"
#include "menus/navigation/menu_events.h"
#include "menus/quest/quest_popups.h"

namespace lab {

namespace {

void Show(const engine::Ref<engine::Button>& button, bool shown) {
    if (auto* b = button.Get()) b->gameObject().SetActive(shown);
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (auto* o = object.Get()) o->SetActive(shown);
}

// The event is dropped when no event manager is registered. Being a free function, it also works
// after the screen is gone, which Send relies on.
void Raise(const IEvent& e) {
    if (auto events = ServiceLocator::FindService<IEventManager>()) events->Propagate(e);
}

}  // namespace

void QuestExperimentPresenter::Start() {
    auto bind = [this](const engine::Ref<engine::Button>& button,
                       void (QuestExperimentPresenter::*method)()) {
        // Each token is stored with its button, because OnDestroy needs the pair to take the
        // listener off again.
        if (auto* b = button.Get()) _clicks.emplace_back(button, b->onClick.AddListener(this, method));
    };
    bind(close, &QuestExperimentPresenter::CloseExamButton);
    bind(checkAnswer, &QuestExperimentPresenter::CheckAnswerButton);
    bind(nextQuestion, &QuestExperimentPresenter::SetupNextQuestion);
    bind(prevQuestion, &QuestExperimentPresenter::ShowPrevQuestion);
    bind(startQuest, &QuestExperimentPresenter::StartQuest);
    bind(seeFinishExam, &QuestExperimentPresenter::OpenPopupResult);
}

void QuestExperimentPresenter::OnDestroy() {
    for (auto& [button, token] : _clicks)
        if (auto* b = button.Get()) b->onClick.RemoveListener(token);
}

void QuestExperimentPresenter::OnApplicationPause(bool paused) {
    // Answers are sent on going to the background, as the app may not come back. A hidden screen
    // sends nothing, and neither does a resume.
    if (paused && gameObject().activeInHierarchy()) SendAnswers();
}

void QuestExperimentPresenter::Setup(const quests::QuestLevelModel& question) {
    Open(question).Forget();
}

engine::Task<void> QuestExperimentPresenter::Open(quests::QuestLevelModel question) {
    auto self = engine::WeakSelf(this);
    _experimentQuestsSystem = ServiceLocator::FindService<IExperimentQuestsSystem>();
    _dataManager = ServiceLocator::FindService<IDataManager>();
    // The flag is taken from the parameter because _question still holds the earlier level until
    // ShowLevel replaces it.
    _iscompleted = question.isCompleted;
    SetupButtons();
    if (!_iscompleted) {
        ShowLevel(std::move(question));
        co_return;
    }
    engine::Task<void> reading = GetAnswers();
    // The stored answers must be in place before ShowLevel, since the view looks them up while it
    // sets up the first question.
    co_await reading;
    auto* me = self.Lock();
    if (!me) co_return;
    // A review has nothing to check, so the default from SetupButtons is turned round: next is
    // shown instead of check.
    Show(me->checkAnswer, false);
    Show(me->nextQuestion, true);
    me->ShowLevel(std::move(question));
}

void QuestExperimentPresenter::ShowLevel(quests::QuestLevelModel question) {
    gameObject().SetActive(true);
    engine::TweenLocalMove(transform(), {0, 0, 0}, kSlideSeconds);
    _question = std::move(question);
    Show(infoPage, false);
    Show(finishPage, false);
    Show(questPage, true);
    _currentLevel = _question.level;
    // The view outlives a level and adds to this count, so each level has to start it from zero.
    if (auto* view = questPresenter.Get()) view->correctAnswer = 0;
    _timer = static_cast<float>(_question.time);
    // A level without questions returns here, before a countdown is started.
    if (_question.Quests.empty()) {
        ShowFinishWhenNothingIsLeft();
        return;
    }
    SetupSingleQuestPresenter();
    StartQuest();
}

void QuestExperimentPresenter::ShowFinishWhenNothingIsLeft() {
    Show(checkAnswer, false);
    Show(nextQuestion, false);
    Show(timerObject, false);
    // The send goes out even with no question to check, so that the server's result can come in
    // for the finish button. A review was sent before and is not sent again.
    if (!_iscompleted) SendAnswers();
    Show(seeFinishExam, true);
}

engine::Task<void> QuestExperimentPresenter::GetAnswers() {
    auto self = engine::WeakSelf(this);
    auto system = _experimentQuestsSystem;
    if (!system || !_dataManager) co_return;
    const std::string experimentId = _dataManager->GetValue<SelectedExperimentId>().Text();
    std::vector<quests::AnsweredQuestionModel> answers;
    try {
        engine::Task<std::vector<quests::AnsweredQuestionModel>> reading =
            system->GetQuestAnswered(experimentId);
        answers = co_await reading;
    } catch (const std::exception& e) {
        // A failed read is logged and leaves the local list empty, so the review still opens, just
        // with no option marked.
        engine::Log::Warning(std::string("the answers of the level could not be read: ") + e.what());
    }
    if (auto* me = self.Lock()) me->_answeredQuestions = std::move(answers);
}

std::optional<quests::AnsweredQuestionModel> QuestExperimentPresenter::GetAnsweredQuestionModel(
    int questionIndex) const {
    // An index outside the level gives no record, which the view treats like a question that was
    // never answered.
    if (questionIndex < 0 || questionIndex >= static_cast<int>(_question.Quests.size())) return std::nullopt;
    const std::string& id = _question.Quests[static_cast<std::size_t>(questionIndex)].id;
    for (const auto& record : _answeredQuestions)
        if (record.id == id) return record;
    return std::nullopt;
}

void QuestExperimentPresenter::SetupButtons() {
    Show(prevQuestion, false);
    Show(nextQuestion, false);
    Show(startQuest, false);
    Show(seeFinishExam, false);
    Show(checkAnswer, true);
    Show(close, true);
}

const std::string* QuestExperimentPresenter::SelectedAnswerOf(const quests::QuestModel& question) const {
    // The result points into _selectedAnswer, so it is valid only until an answer is added or
    // erased. A null result means the question has no kept answer.
    for (const auto& [asked, answer] : _selectedAnswer)
        if (asked.id == question.id) return &answer;
    return nullptr;
}

bool QuestExperimentPresenter::IsLastQuestion() const {
    // With 5 questions, index 4 is the last because 4 + 1 >= 5. An empty level also counts as
    // being at its last question, which stops SetupNextQuestion from stepping on.
    return currentQuestionIndex + 1 >= static_cast<int>(_question.Quests.size());
}

void QuestExperimentPresenter::SetupSingleQuestPresenter() {
    if (currentQuestionIndex < 0 || currentQuestionIndex >= static_cast<int>(_question.Quests.size())) return;
    const quests::QuestModel& q = _question.Quests[static_cast<std::size_t>(currentQuestionIndex)];
    Show(prevQuestion, currentQuestionIndex > 0);
    const std::string* answered = SelectedAnswerOf(q);
    // Two things lock a question: having been reached by stepping back, and having a kept answer.
    // The first is needed on its own because a successful send erases kept answers.
    const bool canSelect = !_isUserSelectePrevQuestion && answered == nullptr;
    if (auto* view = questPresenter.Get()) {
        engine::Ref<QuestExperimentPresenter> self(*this);
        // The index is copied so that the lookup stays with this question even if
        // currentQuestionIndex moves on. The lookup ignores its argument, since the view passes
        // the id it was given, and that is the level number here.
        const int shown = currentQuestionIndex;
        // The view asks for the record of the question it shows.
        view->Setup(
            _question.experimentId, _question.level, q, _iscompleted,
            [self, shown](int) -> std::optional<quests::AnsweredQuestionModel> {
                auto* me = self.Get();
                return me ? me->GetAnsweredQuestionModel(shown) : std::nullopt;
            },
            canSelect);
        // This has to follow the view's Setup, which clears the rows and would wipe the replayed
        // answer.
        if (answered != nullptr) view->SetupAnswer(*answered);
    }
    SetQuestionCountText();
}

void QuestExperimentPresenter::SetQuestionCountText() {
    if (auto* label = questionCountText.Get())
        label->SetText(engine::Format("{0} از {1}", currentQuestionIndex + 1, _question.Quests.size()));
}

void QuestExperimentPresenter::StartQuest() {
    Show(infoPage, false);
    Show(questPage, true);
    if (_iscompleted) {
        Show(timerObject, false);
        return;
    }
    Show(timerObject, true);
    // StartQuest is reached both from ShowLevel and from the start button; a second countdown
    // beside the first would take two seconds off _timer every second.
    if (_countdown.IsRunning()) StopRoutine(_countdown);
    _countdown = StartRoutine(StartTimer());
}

engine::Routine QuestExperimentPresenter::StartTimer() {
    while (true) {
        // The test is for below zero, so the loop goes round once more at 0. From 2, _timer
        // becomes 1, 0 and -1 with a second's wait after each, and the exit popup opens on the
        // next pass.
        if (_timer < 0.0f) {
            CloseExamButton();
            co_return;
        }
        _timer -= 1.0f;
        // The shown time is clamped because _timer itself ends at -1. For example, 89 seconds left
        // gives minutes 1 and seconds 29, shown as 01:29.
        const float left = std::max(_timer, 0.0f);
        const int minutes = static_cast<int>(std::floor(left / 60.0f));
        const int seconds = static_cast<int>(std::floor(std::fmod(left, 60.0f)));
        // The text is worked out before the wait and shown after it, so the label changes when the
        // second has really passed.
        co_await engine::WaitForSeconds{1.0f};
        if (auto* label = timer.Get()) label->SetText(engine::Format("{0:00}:{1:00}", minutes, seconds));
    }
}

void QuestExperimentPresenter::CheckAnswerButton() {
    auto* view = questPresenter.Get();
    if (view == nullptr || currentQuestionIndex >= static_cast<int>(_question.Quests.size())) return;
    const std::string answer = view->CheckAnswerButton();
    // An empty text means the view found no chosen option and has told the user, so the question
    // stays open.
    if (answer.empty()) return;
    const quests::QuestModel& q = _question.Quests[static_cast<std::size_t>(currentQuestionIndex)];
    // The first answer to a question is kept and a repeated check adds no second entry.
    if (SelectedAnswerOf(q) == nullptr) _selectedAnswer.emplace_back(q, answer);
    Show(checkAnswer, false);
    if (!IsLastQuestion()) {
        Show(nextQuestion, true);
        return;
    }
    // The last answer was added above, so this send includes it.
    SendAnswers();
    Show(seeFinishExam, true);
}

void QuestExperimentPresenter::SetupNextQuestion() {
    if (IsLastQuestion()) return;
    // The flag must be cleared before the question is set up, because it decides there whether
    // options can be selected.
    _isUserSelectePrevQuestion = false;
    ++currentQuestionIndex;
    SetupSingleQuestPresenter();
    const bool last = IsLastQuestion();
    if (_iscompleted) {
        if (last) {
            Show(nextQuestion, false);
            Show(seeFinishExam, true);
        }
        return;
    }
    const bool answered =
        SelectedAnswerOf(_question.Quests[static_cast<std::size_t>(currentQuestionIndex)]) != nullptr;
    // An open question offers check and an answered one offers next; an answered last question
    // offers neither.
    Show(checkAnswer, !answered);
    Show(nextQuestion, answered && !last);
}

void QuestExperimentPresenter::ShowPrevQuestion() {
    if (currentQuestionIndex <= 0) return;
    // Set before the question is shown, so that a question stepped back to comes up locked.
    _isUserSelectePrevQuestion = true;
    --currentQuestionIndex;
    Show(nextQuestion, true);
    Show(checkAnswer, false);
    SetupSingleQuestPresenter();
}

void QuestExperimentPresenter::SendAnswers() {
    Send().Forget();
}

engine::Task<void> QuestExperimentPresenter::Send() {
    auto self = engine::WeakSelf(this);
    // The services are held in locals because the send may finish after this screen has been
    // destroyed.
    auto system = ServiceLocator::FindService<IExperimentQuestsSystem>();
    auto data = ServiceLocator::FindService<IDataManager>();
    if (!system || !data) co_return;
    quests::AnswerParentModel answers;
    for (const auto& [question, answer] : _selectedAnswer)
        answers.answers.push_back({question.id, question.Description, answer});
    // The count at sending time marks which entries the server got. If 3 were sent and 2 more were
    // checked meanwhile, the first 3 of 5 are erased on success. An overlapping send may already
    // have erased some, so the erase is capped at the current size.
    const std::size_t sent = _selectedAnswer.size();
    // A result that does not come must not show the last level's rewards.
    data->SetValue<QuestCompleteData>(nullptr);
    // Sends can overlap, for instance when the app is paused just after the last answer. The count
    // tells OpenPopupResult whether a result is still due.
    ++_sendsOnTheirWay;
    std::shared_ptr<QuestResultModel> result;
    try {
        engine::Task<std::shared_ptr<QuestResultModel>> sending =
            system->SendAnswerToServer(std::move(answers), data->GetValue<SelectedExperimentId>().Text(),
                                       _currentLevel, _question.TestId);
        result = co_await sending;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the answers could not be sent: ") + e.what());
    }
    auto* me = self.Lock();
    // The waiting popup is filled by the send that returns last, and then let go. If that one
    // failed, its rewards stay as they were.
    if (me && --me->_sendsOnTheirWay == 0) {
        if (auto* popup = me->_resultAwaitingTheSend.Get(); popup && result)
            popup->ShowRewards(static_cast<int>(result->CoinAmount), static_cast<int>(result->DiamondAmount));
        me->_resultAwaitingTheSend.Reset();
    }
    // No result means that the send failed. The answers are still in _selectedAnswer, so a retry
    // sends them again along with newer ones; without a screen there is nothing to retry from.
    if (!result) {
        if (!me) co_return;
        engine::Ref<QuestExperimentPresenter> retry(*me);
        if (auto popups = ServiceLocator::FindService<IPopupManager>())
            popups->OpenPopup<Popup_NoInternet>(true)->Setup(
                [retry] {
                    if (auto* screen = retry.Get()) screen->SendAnswers();
                },
                false);
        co_return;
    }
    // Answers checked while the send was on its way stay for the next one.
    if (me)
        me->_selectedAnswer.erase(me->_selectedAnswer.begin(),
                                  me->_selectedAnswer.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                    sent, me->_selectedAnswer.size())));
    // An accepted send of a level that is not completed ends here: its answers are cleared, but no
    // coins or finish events are raised.
    if (!result->IsCompleted) co_return;
    Raise(CoinEvent(static_cast<int>(result->CoinAmount)));
    Raise(FinishQuest());
    Raise(CheckAward());
}

void QuestExperimentPresenter::OpenPopupResult() {
    // A review has no score or reward to show, so finishing it just leaves the screen.
    if (_iscompleted) {
        ChangePanelToSelectExamLevel();
        StopAllRoutines();
        return;
    }
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    int coin = 0;
    int diamond = 0;
    // With no stored result yet, the popup opens with zero rewards instead of waiting for the
    // server.
    if (_dataManager)
        if (const auto& stored = _dataManager->GetValue<QuestCompleteData>().Value) {
            coin = static_cast<int>(stored->CoinAmount);
            diamond = static_cast<int>(stored->DiamondAmount);
        }
    const int correct = questPresenter ? questPresenter->correctAnswer : 0;
    engine::Ref<QuestExperimentPresenter> self(*this);
    auto* popup = popups->OpenPopup<Popup_QuestResult>(true);
    // Time used is the allowance less what is left: 90 seconds with _timer at 65 gives 25.
    popup->Setup(coin, diamond, static_cast<int>(_question.Quests.size()), correct, correct < kPassMark,
                 static_cast<float>(_question.time) - _timer, [self] {
                     if (auto* me = self.Get()) me->ChangePanelToSelectExamLevel();
                 });
    // A send still under way will put its rewards into this popup when it returns.
    if (_sendsOnTheirWay > 0) _resultAwaitingTheSend = popup;
}

void QuestExperimentPresenter::CloseExamButton() {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    engine::Ref<QuestExperimentPresenter> self(*this);
    // Leaving happens in the popup's callback. The countdown also ends here when time runs out;
    // opened by the close button instead, the popup does not stop the clock, which runs until
    // OpenFinishExamPanel.
    popups->OpenPopup<Popup_ExitExam>(true)->Setup([self] {
        if (auto* me = self.Get()) me->OpenFinishExamPanel();
    });
}

void QuestExperimentPresenter::OpenFinishExamPanel() {
    StopAllRoutines();
    ChangePanelToSelectExamLevel();
}

void QuestExperimentPresenter::ChangePanelToSelectExamLevel() {
    // ShowLevel starts from whatever index it finds, so the position is put back to the first
    // question on the way out.
    currentQuestionIndex = 0;
    _isUserSelectePrevQuestion = false;
    engine::Ref<engine::GameObject> screen(gameObject());
    // The screen is deactivated once the slide has ended, or the movement would not be seen. The
    // callback holds a reference to the object and tests it, as the screen may be destroyed during
    // the slide.
    engine::TweenLocalMove(transform(), {0, kHiddenY, 0}, kSlideSeconds).OnComplete([screen] {
        if (auto* s = screen.Get()) s->SetActive(false);
        Raise(CheckAward());
    });
}

void QuestExperimentPresenter::Describe(engine::Fields<QuestExperimentPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("questPresenter", &QuestExperimentPresenter::questPresenter);
    f.Field("timer", &QuestExperimentPresenter::timer);
    f.Field("timerObject", &QuestExperimentPresenter::timerObject);
    f.Field("questionCountText", &QuestExperimentPresenter::questionCountText);
    f.Field("infoPage", &QuestExperimentPresenter::infoPage);
    f.Field("questPage", &QuestExperimentPresenter::questPage);
    f.Field("finishPage", &QuestExperimentPresenter::finishPage);
    f.Field("close", &QuestExperimentPresenter::close);
    f.Field("checkAnswer", &QuestExperimentPresenter::checkAnswer);
    f.Field("nextQuestion", &QuestExperimentPresenter::nextQuestion);
    f.Field("prevQuestion", &QuestExperimentPresenter::prevQuestion);
    f.Field("startQuest", &QuestExperimentPresenter::startQuest);
    f.Field("seeFinishExam", &QuestExperimentPresenter::seeFinishExam);
    f.Field("CheckQuestionObject", &QuestExperimentPresenter::CheckQuestionObject);
    f.Field("ShowNextQuestion", &QuestExperimentPresenter::ShowNextQuestion);
    f.Field("finishExam", &QuestExperimentPresenter::finishExam);
    f.Field("currentPosition", &QuestExperimentPresenter::currentPosition);
    f.Field("correntAnswer", &QuestExperimentPresenter::correntAnswer);
    f.Operation("CloseExamButton", &QuestExperimentPresenter::CloseExamButton);
    f.Operation("CheckAnswerButton", &QuestExperimentPresenter::CheckAnswerButton);
    f.Operation("SetupNextQuestion", &QuestExperimentPresenter::SetupNextQuestion);
    f.Operation("ShowPrevQuestion", &QuestExperimentPresenter::ShowPrevQuestion);
    f.Operation("StartQuest", &QuestExperimentPresenter::StartQuest);
    f.Operation("OpenPopupResult", &QuestExperimentPresenter::OpenPopupResult);
    // SendAnswers is registered as an operation although Start binds no button to it; the other
    // operations here are also click handlers.
    f.Operation("SendAnswers", &QuestExperimentPresenter::SendAnswers);
}

}  // namespace lab
