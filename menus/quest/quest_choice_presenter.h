// The experiment test screen's question view and its option rows.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/task.h"
#include "engine/math/color.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "services/experiment_tests/experiment_test_messages.h"
#include "services/experiment_tests/i_experiment_quests_system.h"

namespace lab {

class SingleQuestPresenter;

// One option of a question.
class QuestChoicePresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> choiceText;
    engine::Ref<engine::Toggle> toggle;
    engine::Color trueAnswerColor = engine::Color::green();
    engine::Color wrongAsnwerColor = engine::Color::red();
    engine::Ref<SingleQuestPresenter> singleQuestPresenter;
    std::shared_ptr<engine::Sprite> TrueAnswerSprite;
    std::shared_ptr<engine::Sprite> WrongAnswerSprite;
    engine::Ref<engine::Image> answerBackGround;
    engine::Ref<engine::Image> toggleCheckMark;
    std::string questText;
    int _index = 0;
    bool _canSelect = false;

    void Setup(const std::string& text, int index, bool canSelect);
    void CanUserSelect(bool state);
    void SetToggles(bool isOn);
    bool IsUserSelectThisOption() const;
    void ChangeTextColor(bool isTrueAnswer);
    void ResetSettings();
    void OnValueChange(bool isOn);

    void OnDestroy() override;

    static void Describe(engine::Fields<QuestChoicePresenter>& f);

  private:
    engine::DelegateToken _changed{};
    bool _bound = false;
};

// One question: its text, picture and option rows, the check of the chosen option and the count
// of right answers since the level was opened.
class SingleQuestPresenter : public BasePresenter {
  public:
    using AnsweredLookup = std::function<std::optional<quests::AnsweredQuestionModel>(int)>;

    engine::Ref<engine::Text> description;
    engine::Ref<engine::RawImage> image;
    // The option rows of the scene; rows beyond a question's options are hidden.
    std::vector<engine::Ref<QuestChoicePresenter>> choices;
    bool checkAnswer = false;
    int correctAnswer = 0;
    quests::QuestModel _questModel;
    std::string _experimentId;
    int _questId = 0;
    AnsweredLookup _getAnsweredQuestionModel;
    bool _canSelect = false;

    void Setup(const std::string& exprimentId, int questId, const quests::QuestModel& questModel,
               bool isCompleted, AnsweredLookup getAnsweredQuestionModel, bool canSelect);
    // A question answered earlier in this run: its choice shown checked and coloured.
    void SetupAnswer(const std::string& answer);
    // A review: the stored answer shown checked and coloured.
    void SetupAnswers();
    // The chosen option's text, or empty (with the no-option message) when none is chosen.
    std::string CheckAnswerButton();
    void ShowResultOfUserAnswer(int idOfAnswer);
    QuestChoicePresenter* FindTrueAnswer();
    void SetupChoices();
    void ResetAllCheckBox();
    void ResetAllExpectSelectOption(int index);
    void DownloadImage(const std::string& url);

    static void Describe(engine::Fields<SingleQuestPresenter>& f);

  private:
    engine::Task<void> LoadImage(std::string url);
    // The rows that show one of the question's options.
    std::vector<QuestChoicePresenter*> ShownRows() const;
    ServiceHandle<IExperimentQuestsSystem> System() const;
};

}  // namespace lab
