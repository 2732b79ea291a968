/*
 * Carries a lab report from its questions to its reward, and shows a sent one.
 * Popup_SendReportInfo fetches the questions and hands them with the experiment id and coins to
 * Popup_SendReport, which builds the inputs, asks for confirmation and sends. Success opens the
 * thanks popup, whose Setup raises the coin event, and CheckAward is raised after it.
 * Popup_ShowReportResult stands apart: it fetches the same questionnaire by id and shows it
 * read-only. Code that resumes after a wait reaches its popup through a weak reference, as the
 * popup may be gone by then.
 */
#include "menus/lab_report/lab_report_popups.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/math/number_format.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/popups/popup_no_internet.h"
#include "infrastructure/popups/popup_static_text.h"
#include "infrastructure/service_locator.h"
#include "menus/navigation/menu_events.h"
#include "services/experiments/retrieve_report_service.h"

namespace lab {

namespace {

// A label that is not set or no longer exists is skipped, so the popups can fill their texts
// without checking each one.
void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* l = label.Get()) l->SetText(std::move(text));
}

// Copies the template's object under the parent and switches the copy on, so the template itself
// can stay hidden. Null when the template or the parent is missing; callers must check.
template <class Row>
Row* MakeRow(const engine::Ref<Row>& templ, const engine::Ref<engine::Transform>& parent) {
    if (!templ || !parent) return nullptr;
    engine::GameObject& copy = engine::Instantiate(templ->gameObject(), parent.Get());
    copy.SetActive(true);
    return copy.GetComponent<Row>();
}

// The questionnaire of `experimentId`, or null (logged) when it could not be had.
engine::Task<std::shared_ptr<report::ReportModel>> FetchQuestionnaire(std::string experimentId) {
    auto reports = ServiceLocator::FindService<RetrieveReportService>();
    if (!reports) co_return nullptr;
    try {
        engine::Task<std::shared_ptr<report::ReportModel>> fetch = reports->GetReportContent(experimentId);
        co_return co_await fetch;
    } catch (const std::exception& e) {
        engine::Log::Warning("the lab-report questions of " + experimentId +
                             " could not be fetched: " + e.what());
    }
    co_return nullptr;
}

// Without an event manager the event is dropped.
void Raise(const IEvent& e) {
    if (auto events = ServiceLocator::FindService<IEventManager>()) events->Propagate(e);
}

}  // namespace

void ReportInputPresenter::Setup(const report::ReportQuestionModel& reportModel) {
    _reportModel = reportModel;
    SetLabel(headerText, reportModel.QuestionText);
    // Set without notifying, so filling in a stored answer does not count as typing.
    if (auto* field = input.Get()) field->SetTextWithoutNotify(reportModel.Answer);
}

// A missing field reads as empty, which the form treats as an unanswered question.
std::string ReportInputPresenter::GetInput() const {
    auto* field = input.Get();
    return field ? field->text() : std::string();
}

void ReportInputPresenter::Describe(engine::Fields<ReportInputPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("headerText", &ReportInputPresenter::headerText);
    f.Field("input", &ReportInputPresenter::input);
}

void ViewReportDataPresenter::Setup(const report::ReportQuestionModel& reportModel) {
    _reportModel = reportModel;
    SetLabel(headerText, reportModel.QuestionText);
    SetLabel(answerText, reportModel.Answer);
}

void ViewReportDataPresenter::Describe(engine::Fields<ViewReportDataPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("headerText", &ViewReportDataPresenter::headerText);
    f.Field("answerText", &ViewReportDataPresenter::answerText);
}

void Popup_SendReportInfo::Setup(const std::string& exprimentId, const Report& report) {
    _report = report;
    SetLabel(coinText, std::to_string(report.Coin));
    SetLabel(teacherCoinText, std::to_string(report.TeacherCoin));
    SetLabel(teacherDiamondText, std::to_string(report.TeacherDiamond));
    _experimentId = exprimentId;
    if (auto* button = openReportButton.Get()) {
        button->onClick.RemoveListener(_open);
        _open = button->onClick.AddListener(this, &Popup_SendReportInfo::OpenReport);
    }
    // The rewards come with the report and show at once; only the questions are fetched, and Setup
    // does not wait for them.
    FetchQuestions(exprimentId, report.Coin).Forget();
}

engine::Task<void> Popup_SendReportInfo::FetchQuestions(std::string experimentId, int coin) {
    auto self = engine::WeakSelf(this);
    engine::Task<std::shared_ptr<report::ReportModel>> fetch = FetchQuestionnaire(std::move(experimentId));
    std::shared_ptr<report::ReportModel> questions = co_await fetch;
    auto* me = self.Lock();
    // Null stands for a missing service or a failed fetch, already logged in the latter case; the
    // members then keep their defaults.
    if (!me || !questions) co_return;
    me->_reportModels = *questions;
    me->_coin = coin;
}

// The members are still read after ClosePopup, so closing must not free this popup at once.
void Popup_SendReportInfo::OpenReport() {
    ClosePopup();
    if (auto popups = ServiceLocator::FindService<IPopupManager>())
        popups->OpenPopup<Popup_SendReport>(true)->Setup(_reportModels, _experimentId, _coin);
}

void Popup_SendReportInfo::OnDestroy() {
    if (auto* button = openReportButton.Get()) button->onClick.RemoveListener(_open);
}

void Popup_SendReportInfo::Describe(engine::Fields<Popup_SendReportInfo>& f) {
    f.Base<BasePopup>();
    f.Field("openReportButton", &Popup_SendReportInfo::openReportButton);
    f.Field("coinText", &Popup_SendReportInfo::coinText);
    f.Field("teacherCoinText", &Popup_SendReportInfo::teacherCoinText);
    f.Field("teacherDiamondText", &Popup_SendReportInfo::teacherDiamondText);
    f.Operation("OpenReport", &Popup_SendReportInfo::OpenReport);
}

void Popup_SendReport::Setup(const report::ReportModel& reports, const std::string& experimentId, int coin) {
    _reports = reports;
    _experimentId = experimentId;
    // Reads _reports, so it has to come after the assignment above.
    GenerateReportInputs();
    if (auto* button = sendReportButton.Get()) {
        button->onClick.RemoveListener(_send);
        _send = button->onClick.AddListener(this, &Popup_SendReport::SendReport);
        // Only CanClickSendButton enables the button again, and it runs from the inputs' change
        // events; a form without questions therefore keeps it disabled.
        button->SetInteractable(false);
    }
    _coin = coin;
}

void Popup_SendReport::GenerateReportInputs() {
    for (const report::ReportQuestionModel& question : _reports.Questions) {
        ReportInputPresenter* row = MakeRow(experimentRequirementsInput, reportContainer);
        if (row == nullptr) return;
        // Numbered, so each answer can be reached by its path.
        row->gameObject().SetName(row->gameObject().name() + std::to_string(_answeredReport.size() + 1));
        row->Setup(question);
        // Each field is kept with its token so that OnDestroy can remove exactly this listener.
        if (auto* field = row->input.Get())
            _changes.emplace_back(
                *field, field->onValueChanged.AddListener(this, &Popup_SendReport::CanClickSendButton));
        // Added last, because the row's name counts the rows already in the list: the first gets
        // 1, the second 2.
        _answeredReport.emplace_back(question, *row);
    }
}

// The changed text is ignored and every row is read again, since the button depends on all of
// them. With three questions and two answers it stays disabled, and emptying a field later
// disables it again. A row that no longer exists counts as unanswered.
void Popup_SendReport::CanClickSendButton(const std::string& input) {
    (void)input;
    bool complete = true;
    for (const auto& [question, row] : _answeredReport)
        if (!row || row->GetInput().empty()) complete = false;
    if (auto* button = sendReportButton.Get()) button->SetInteractable(complete);
}

void Popup_SendReport::SendReport() {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    // The form may be gone when the student confirms; the callback then does nothing.
    engine::Ref<Popup_SendReport> self(*this);
    popups->OpenPopup<Popup_Message>(true)->Setup(
        std::string(PopupStaticText::title_AreYouSure), std::string(PopupStaticText::message_AreYouSure),
        [self] {
            if (auto* me = self.Get()) me->Submit().Forget();
        },
        nullptr, "بله", "");
}

// Reads the inputs at the time of the call, so a retry sends the text as it stands then. A row
// that no longer exists still sends its question, with an empty answer.
report::SubmitReportModel Popup_SendReport::GenerateSubmitModel() const {
    report::SubmitReportModel model;
    for (const auto& [question, row] : _answeredReport)
        model.Questions.push_back(
            {question.QuestionId, question.QuestionText, row ? row->GetInput() : std::string()});
    return model;
}

// Sends the answers and leads on to the thanks or to the retry dialog. While one send is running,
// a further call returns at once, so the same report does not go out twice.
engine::Task<void> Popup_SendReport::Submit() {
    if (_sending) co_return;
    auto self = engine::WeakSelf(this);
    auto reports = ServiceLocator::FindService<RetrieveReportService>();
    if (!reports) co_return;
    // Set only after the service was found; an early return with the flag set would block every
    // later send.
    _sending = true;
    // Copied into the coroutine because the form may be destroyed during the wait, and the coins
    // are needed afterwards even then.
    const std::string experimentId = _experimentId;
    const int coin = _coin;
    bool sent = false;
    try {
        engine::Task<std::shared_ptr<report::SubmitResultModel>> sending =
            reports->SendReports(GenerateSubmitModel(), experimentId);
        co_await sending;
        sent = true;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the lab report could not be sent: ") + e.what());
    }
    auto* me = self.Lock();
    // Cleared before the retry is offered, as the retry calls Submit again and would be turned
    // away by the flag.
    if (me) me->_sending = false;
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!sent) {
        // A failed send is only worth retrying while the form with its answers exists; without it
        // no dialog opens.
        if (!me || !popups) co_return;
        engine::Ref<Popup_SendReport> retry(*me);
        popups->OpenPopup<Popup_NoInternet>(true)->Setup(
            [retry] {
                if (auto* form = retry.Get()) form->Submit().Forget();
            },
            false);
        co_return;
    }
    // The report was taken, so the thanks and the award check follow even when the form is already
    // gone.
    if (me) me->ClosePopup();
    if (popups) popups->OpenPopup<Popup_FinishReportSuccessfully>(true)->Setup(coin);
    Raise(CheckAward());
}

void Popup_SendReport::OnDestroy() {
    if (auto* button = sendReportButton.Get()) button->onClick.RemoveListener(_send);
    // A field may have been destroyed before the form, so each reference is checked first.
    for (auto& [field, token] : _changes)
        if (auto* f = field.Get()) f->onValueChanged.RemoveListener(token);
}

void Popup_SendReport::Describe(engine::Fields<Popup_SendReport>& f) {
    f.Base<BasePopup>();
    f.Field("experimentRequirementsInput", &Popup_SendReport::experimentRequirementsInput);
    f.Field("reportContainer", &Popup_SendReport::reportContainer);
    f.Field("sendReportButton", &Popup_SendReport::sendReportButton);
    f.Operation("SendReport", &Popup_SendReport::SendReport);
}

// Setup also raises the coin event, so it must run once per reward; a second call would announce
// the coins again. _coin is set first because SendCoinEvent reads it.
void Popup_FinishReportSuccessfully::Setup(int coin) {
    _coin = coin;
    if (auto* button = closeButton.Get()) {
        button->onClick.RemoveListener(_close);
        _close = button->onClick.AddListener(static_cast<BasePopup*>(this), &BasePopup::ClosePopup);
    }
    SetLabel(coinReward, std::to_string(coin));
    SendCoinEvent();
}

void Popup_FinishReportSuccessfully::SendCoinEvent() {
    Raise(CoinEvent(_coin));
}

void Popup_FinishReportSuccessfully::Describe(engine::Fields<Popup_FinishReportSuccessfully>& f) {
    f.Base<BasePopup>();
    f.Field("closeButton", &Popup_FinishReportSuccessfully::closeButton);
    f.Field("coinReward", &Popup_FinishReportSuccessfully::coinReward);
}

// The factor maps 50 to 20: a score of 40 gives 16, and 33 gives 13.2. A whole score times 0.4 has
// at most one decimal, so the rounding loses nothing. The value is not limited, so a score above
// 50 would show more than 20.
std::string Popup_ShowReportResult::GradeText(int value) {
    return engine::Format("نمره :{0:0.#} از 20", static_cast<double>(value) * 0.4);
}

void Popup_ShowReportResult::Setup(const std::string& experimentId) {
    Fetch(experimentId).Forget();
}

engine::Task<void> Popup_ShowReportResult::Fetch(std::string experimentId) {
    auto self = engine::WeakSelf(this);
    engine::Task<std::shared_ptr<report::ReportModel>> fetch = FetchQuestionnaire(std::move(experimentId));
    std::shared_ptr<report::ReportModel> questions = co_await fetch;
    auto* me = self.Lock();
    if (!me || !questions) co_return;
    me->_reports = *questions;
    // The teacher's area is switched on only for a graded report; the questions and answers are
    // listed either way.
    if (me->_reports.evaluated) me->SetTeacherText();
    me->GenerateReportInputs();
}

void Popup_ShowReportResult::SetTeacherText() {
    if (auto* area = teacherEvalutedArea.Get()) area->SetActive(true);
    SetLabel(score, GradeText(_reports.score));
    SetLabel(teacherMessage, _reports.message);
}

// Reads _reports, so Fetch must have stored the answer first; each call adds rows and removes
// none.
void Popup_ShowReportResult::GenerateReportInputs() {
    for (const report::ReportQuestionModel& question : _reports.Questions)
        if (auto* row = MakeRow(experimentRequirementsInput, reportContainer)) row->Setup(question);
}

void Popup_ShowReportResult::Describe(engine::Fields<Popup_ShowReportResult>& f) {
    f.Base<BasePopup>();
    f.Field("teacherMessage", &Popup_ShowReportResult::teacherMessage);
    f.Field("score", &Popup_ShowReportResult::score);
    f.Field("teacherEvalutedArea", &Popup_ShowReportResult::teacherEvalutedArea);
    f.Field("experimentRequirementsInput", &Popup_ShowReportResult::experimentRequirementsInput);
    f.Field("reportContainer", &Popup_ShowReportResult::reportContainer);
}

}  // namespace lab
