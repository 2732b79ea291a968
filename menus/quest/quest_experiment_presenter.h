// The experiment test screen: one level of an experiment's multiple-choice test, taken with a
// countdown or reviewed after it was completed. The student picks an option, checks it and sees
// whether it was right; after the last question the answers are sent and a result popup shows the
// right answers, the rewards and pass or fail (three right answers pass, whatever the level size).
//
// Rules it keeps:
// - Checked answers are kept until a send has answered, so leaving the screen keeps them and the
//   next send includes them; a pause of the application sends what is kept.
// - A send first forgets the previous result; one that fails keeps the answers and offers the
//   connection dialog, whose retry sends again.
// - The result can be asked for while the send is still on its way: the popup then shows the
//   rewards once the answer comes, rather than the nothing that was stored when it opened.
// - A level with no question left (all answered earlier) goes straight to sending.
// - The countdown reads minutes first ("04:59") and never shows less than zero.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/math/vector.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "infrastructure/data_manager.h"
#include "menus/quest/quest_choice_presenter.h"
#include "menus/quest/quest_popups.h"
#include "services/experiment_tests/i_experiment_quests_system.h"

namespace lab {

class QuestExperimentPresenter : public BasePresenter {
  public:
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kHiddenY = -2000.0f;
    static constexpr int kPassMark = 3;

    engine::Ref<SingleQuestPresenter> questPresenter;
    engine::Ref<engine::Text> timer;
    engine::Ref<engine::GameObject> timerObject;
    engine::Ref<engine::Text> questionCountText;
    engine::Ref<engine::GameObject> infoPage;
    engine::Ref<engine::GameObject> questPage;
    engine::Ref<engine::GameObject> finishPage;
    engine::Ref<engine::Button> close;
    engine::Ref<engine::Button> checkAnswer;
    engine::Ref<engine::Button> nextQuestion;
    engine::Ref<engine::Button> prevQuestion;
    engine::Ref<engine::Button> startQuest;
    engine::Ref<engine::Button> seeFinishExam;
    engine::Ref<engine::GameObject> CheckQuestionObject;
    engine::Ref<engine::GameObject> ShowNextQuestion;
    engine::Ref<engine::GameObject> finishExam;
    engine::Vector3 currentPosition;
    int correntAnswer = 0;

    quests::QuestLevelModel _question;
    int _currentLevel = 0;
    int currentQuestionIndex = 0;
    float _timer = 0.0f;
    // In the order of checking; only the first checked choice of a question.
    std::vector<std::pair<quests::QuestModel, std::string>> _selectedAnswer;
    bool _iscompleted = false;
    bool _isUserSelectePrevQuestion = false;
    std::vector<quests::AnsweredQuestionModel> _answeredQuestions;

    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void Setup(const quests::QuestLevelModel& question);
    void SendAnswers();
    engine::Task<void> GetAnswers();
    std::optional<quests::AnsweredQuestionModel> GetAnsweredQuestionModel(int questionIndex) const;
    void SetupButtons();
    void SetupSingleQuestPresenter();
    void SetQuestionCountText();
    engine::Routine StartTimer();
    void OpenFinishExamPanel();
    void ChangePanelToSelectExamLevel();

    // The buttons.
    void CloseExamButton();
    void CheckAnswerButton();
    void SetupNextQuestion();
    void ShowPrevQuestion();
    void StartQuest();
    void OpenPopupResult();

    static void Describe(engine::Fields<QuestExperimentPresenter>& f);

  private:
    engine::Task<void> Open(quests::QuestLevelModel question);
    void ShowLevel(quests::QuestLevelModel question);
    engine::Task<void> Send();
    const std::string* SelectedAnswerOf(const quests::QuestModel& question) const;
    bool IsLastQuestion() const;
    void ShowFinishWhenNothingIsLeft();

    ServiceHandle<IExperimentQuestsSystem> _experimentQuestsSystem;
    ServiceHandle<IDataManager> _dataManager;
    std::vector<std::pair<engine::Ref<engine::Button>, engine::DelegateToken>> _clicks;
    engine::RoutineHandle _countdown;
    int _sendsOnTheirWay = 0;
    // The result popup opened while a send was on its way, which that send's answer fills in.
    engine::Ref<Popup_QuestResult> _resultAwaitingTheSend;
};

}  // namespace lab
