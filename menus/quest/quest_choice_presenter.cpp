/*
 * Shows one quiz question with its option rows, grades the row that is switched on and colours the
 * outcome. The question's Setup fills the rows, then either clears them for answering or replays a
 * stored answer. A row switched on by the user calls back into the question, which clears the
 * other rows so that one choice remains. CheckAnswerButton locks the rows, has the quest system
 * judge the choice and returns its text. Rows and question meet through checkAnswer and each row's
 * _index, so Setup has to come before a check.
 */
#include "menus/quest/quest_choice_presenter.h"

#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/service_locator.h"

namespace lab {

void QuestChoicePresenter::Setup(const std::string& text, int index, bool canSelect) {
    questText = text;
    _index = index;
    _canSelect = canSelect;
    if (auto* label = choiceText.Get()) label->SetText(text);
    if (auto* t = toggle.Get()) {
        t->SetInteractable(canSelect);
        // Rows are reused from question to question, so Setup runs many times on one toggle; the
        // flag keeps a single listener on it.
        if (!_bound) {
            _changed = t->onValueChanged.AddListener(this, &QuestChoicePresenter::OnValueChange);
            _bound = true;
        }
    }
}

void QuestChoicePresenter::OnValueChange(bool isOn) {
    auto* question = singleQuestPresenter.Get();
    // Switching off needs no work, and returning here keeps the resets of the other rows from
    // starting resets of their own. The checkAnswer test matters during grading: the right row is
    // switched on beside a wrong choice, which must stay marked.
    if (!isOn || question == nullptr || question->checkAnswer || !_canSelect) return;
    question->ResetAllExpectSelectOption(_index);
}

void QuestChoicePresenter::ResetSettings() {
    SetToggles(false);
    // The mark goes back to the right-answer sprite because an earlier wrong answer may have left
    // the other one; it also serves as the mark of a choice not yet graded.
    if (auto* mark = toggleCheckMark.Get()) mark->SetSprite(TrueAnswerSprite);
    if (auto* background = answerBackGround.Get()) background->SetColor({0, 0, 0, 0});
}

void QuestChoicePresenter::ChangeTextColor(bool isTrueAnswer) {
    // The toggle is switched on because the right row may be one the user did not choose, and it
    // has to show its mark too.
    SetToggles(true);
    if (auto* background = answerBackGround.Get())
        background->SetColor(isTrueAnswer ? trueAnswerColor : wrongAsnwerColor);
    if (auto* mark = toggleCheckMark.Get())
        mark->SetSprite(isTrueAnswer ? TrueAnswerSprite : WrongAnswerSprite);
}

void QuestChoicePresenter::CanUserSelect(bool state) {
    if (auto* t = toggle.Get()) t->SetInteractable(state);
}

void QuestChoicePresenter::SetToggles(bool isOn) {
    if (auto* t = toggle.Get()) t->SetIsOn(isOn);
}

bool QuestChoicePresenter::IsUserSelectThisOption() const {
    auto* t = toggle.Get();
    return t != nullptr && t->isOn();
}

void QuestChoicePresenter::OnDestroy() {
    // The listener is bound to this row, so it must come off a toggle that is still there when the
    // row goes.
    if (auto* t = toggle.Get()) t->onValueChanged.RemoveListener(_changed);
}

// Registered names are plain strings, so renaming a member does not rename its entry. State that
// Setup fills, such as questText and _index, is left out.
void QuestChoicePresenter::Describe(engine::Fields<QuestChoicePresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("choiceText", &QuestChoicePresenter::choiceText);
    f.Field("toggle", &QuestChoicePresenter::toggle);
    f.Field("trueAnswerColor", &QuestChoicePresenter::trueAnswerColor);
    f.Field("wrongAsnwerColor", &QuestChoicePresenter::wrongAsnwerColor);
    f.Field("singleQuestPresenter", &QuestChoicePresenter::singleQuestPresenter);
    f.Field("TrueAnswerSprite", &QuestChoicePresenter::TrueAnswerSprite);
    f.Field("WrongAnswerSprite", &QuestChoicePresenter::WrongAnswerSprite);
    f.Field("answerBackGround", &QuestChoicePresenter::answerBackGround);
    f.Field("toggleCheckMark", &QuestChoicePresenter::toggleCheckMark);
    f.Operation("OnValueChange", &QuestChoicePresenter::OnValueChange);
}

ServiceHandle<IExperimentQuestsSystem> SingleQuestPresenter::System() const {
    return ServiceLocator::FindService<IExperimentQuestsSystem>();
}

std::vector<QuestChoicePresenter*> SingleQuestPresenter::ShownRows() const {
    std::vector<QuestChoicePresenter*> rows;
    // Both sizes bound the loop: 4 rows and 3 options give rows 0 to 2. Empty references are
    // skipped, so a place in the result can differ from the option number; use the row's _index
    // for that.
    for (std::size_t i = 0; i < choices.size() && i < _questModel.Choices.size(); ++i)
        if (auto* row = choices[i].Get()) rows.push_back(row);
    return rows;
}

void SingleQuestPresenter::Setup(const std::string& exprimentId, int questId,
                                 const quests::QuestModel& questModel, bool isCompleted,
                                 AnsweredLookup getAnsweredQuestionModel, bool canSelect) {
    _getAnsweredQuestionModel = std::move(getAnsweredQuestionModel);
    _questModel = questModel;
    DownloadImage(questModel.Image);
    if (auto* label = description.Get()) label->SetText(questModel.Description);
    _experimentId = exprimentId;
    _questId = questId;
    // A completed question is never selectable, whatever the caller passes. This has to be settled
    // before SetupChoices, which hands the value to the rows.
    _canSelect = canSelect && !isCompleted;
    SetupChoices();
    if (isCompleted)
        SetupAnswers();
    else
        ResetAllCheckBox();
}

void SingleQuestPresenter::SetupChoices() {
    // Grading of the previous question left this true, and while it is true the rows ignore
    // switching.
    checkAnswer = false;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto* row = choices[i].Get();
        if (row == nullptr) continue;
        const bool shown = i < _questModel.Choices.size();
        row->gameObject().SetActive(shown);
        if (shown) row->Setup(_questModel.Choices[i], static_cast<int>(i), _canSelect);
    }
}

void SingleQuestPresenter::ResetAllCheckBox() {
    for (auto* row : ShownRows()) row->ResetSettings();
}

void SingleQuestPresenter::ResetAllExpectSelectOption(int index) {
    // The row with the given index is left alone, so the choice just made keeps its toggle while
    // the others lose toggle, mark and colour.
    for (auto* row : ShownRows())
        if (row->_index != index) row->ResetSettings();
}

void SingleQuestPresenter::SetupAnswer(const std::string& answer) {
    // Options are matched by text, not by index, because the text is what CheckAnswerButton
    // returned when the question was answered. The check that follows then colours the rows as it
    // did the first time.
    for (auto* row : ShownRows()) row->SetToggles(row->questText == answer);
    CheckAnswerButton();
}

void SingleQuestPresenter::SetupAnswers() {
    for (auto* row : ShownRows()) row->ResetSettings();
    std::optional<quests::AnsweredQuestionModel> record;
    // An empty std::function throws when called, hence the test. Without a record the rows stay
    // cleared.
    if (_getAnsweredQuestionModel) record = _getAnsweredQuestionModel(_questId);
    if (!record) return;
    const quests::AnswerModel* stored = nullptr;
    // The record can hold answers to several questions; the first whose questionId fits this one
    // is used.
    for (const quests::AnswerModel& answer : record->questions)
        if (answer.questionId == _questModel.id) {
            stored = &answer;
            break;
        }
    if (stored == nullptr) return;
    bool marked = false;
    for (auto* row : ShownRows()) {
        const bool chosen = row->questText == stored->answer;
        row->SetToggles(chosen);
        marked = marked || chosen;
    }
    // A stored answer that is none of the options marks no row.
    if (marked) CheckAnswerButton();
}

std::string SingleQuestPresenter::CheckAnswerButton() {
    const std::vector<QuestChoicePresenter*> rows = ShownRows();
    // Rows are locked and checkAnswer is set before grading, since grading switches toggles
    // itself. After a graded choice both stay that way until the next Setup.
    for (auto* row : rows) row->CanUserSelect(false);
    checkAnswer = true;
    for (auto* row : rows) {
        if (!row->IsUserSelectThisOption()) continue;
        ShowResultOfUserAnswer(row->_index);
        return _questModel.Choices[static_cast<std::size_t>(row->_index)];
    }
    // Nothing was chosen, so the lock is undone and the user can pick an option after the message.
    for (auto* row : rows) row->CanUserSelect(true);
    checkAnswer = false;
    if (auto popups = ServiceLocator::FindService<IPopupManager>())
        popups->OpenPopup<Popup_Message>(true)->Setup(
            "گزینه ای انتخاب نشده است", "ابتدا یک گزینه را انتخاب نمایید", nullptr, nullptr, "", "");
    return {};
}

void SingleQuestPresenter::ShowResultOfUserAnswer(int idOfAnswer) {
    auto system = System();
    // Without the quest system the answer counts as not right, and FindTrueAnswer then has no row
    // to colour either.
    const bool right = system && system->IsAnswerTrue(_experimentId, _questId, _questModel, idOfAnswer);
    if (idOfAnswer >= 0 && idOfAnswer < static_cast<int>(choices.size()))
        if (auto* row = choices[static_cast<std::size_t>(idOfAnswer)].Get()) row->ChangeTextColor(right);
    if (!right) {
        if (auto* rightRow = FindTrueAnswer()) rightRow->ChangeTextColor(true);
        return;
    }
    // Replayed answers pass through here as well, but with _canSelect false, so stepping back to a
    // right answer does not count it twice.
    if (_canSelect) ++correctAnswer;
}

QuestChoicePresenter* SingleQuestPresenter::FindTrueAnswer() {
    auto system = System();
    if (!system) return nullptr;
    // The quest system is asked about each shown option in turn, and the first it accepts is the
    // right one.
    for (auto* row : ShownRows())
        if (system->IsAnswerTrue(_experimentId, _questId, _questModel, row->_index)) return row;
    return nullptr;
}

void SingleQuestPresenter::DownloadImage(const std::string& url) {
    LoadImage(url).Forget();
}

engine::Task<void> SingleQuestPresenter::LoadImage(std::string url) {
    // The presenter may be destroyed during the download, so it is reached through a weak handle
    // afterwards. The url is taken by value so that the coroutine owns its copy while suspended.
    auto self = engine::WeakSelf(this);
    auto images = ServiceLocator::FindService<DownloadImageService>();
    if (!images || url.empty()) co_return;
    engine::Task<std::shared_ptr<engine::Texture2D>> download = images->DownloadImage(url);
    std::shared_ptr<engine::Texture2D> texture = co_await download;
    auto* me = self.Lock();
    if (!me || !texture) co_return;
    if (auto* picture = me->image.Get()) {
        picture->SetTexture(texture);
        picture->gameObject().SetActive(true);
    }
}

void SingleQuestPresenter::Describe(engine::Fields<SingleQuestPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("description", &SingleQuestPresenter::description);
    f.Field("image", &SingleQuestPresenter::image);
    f.Field("choices", &SingleQuestPresenter::choices);
}

}  // namespace lab
