// The lab-report popups: the rewards with a button to the form, the form with one text input per
// question and a confirmation before sending, the thanks with the coins earned, and the sent report
// read-only with the teacher's grade out of 20.
//
// Rules they keep:
// - The form's send button is enabled only once every input holds a character (spaces count), and
//   only after an input changed: answers stored earlier prefill the inputs before it listens.
// - The form closes only once the answers were taken; a send without an answer keeps the form with
//   what was typed and offers the connection dialog, whose retry sends again.
// - The thanks shows the coin reward the experiment names, not the amount the server answers.
// - The grade is score x 0.4 rounded to one decimal, without a trailing ".0".
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "infrastructure/models/experiment_model.h"
#include "infrastructure/popups/base_popup.h"
#include "services/experiments/report_messages.h"

namespace lab {

class ReportInputPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> headerText;
    engine::Ref<engine::InputField> input;
    report::ReportQuestionModel _reportModel;

    void Setup(const report::ReportQuestionModel& reportModel);
    std::string GetInput() const;

    static void Describe(engine::Fields<ReportInputPresenter>& f);
};

class ViewReportDataPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> headerText;
    engine::Ref<engine::Text> answerText;
    report::ReportQuestionModel _reportModel;

    void Setup(const report::ReportQuestionModel& reportModel);

    static void Describe(engine::Fields<ViewReportDataPresenter>& f);
};

class Popup_SendReportInfo : public BasePopup {
  public:
    engine::Ref<engine::Button> openReportButton;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Text> teacherCoinText;
    engine::Ref<engine::Text> teacherDiamondText;
    Report _report;
    report::ReportModel _reportModels;
    std::string _experimentId;
    int _coin = 0;

    void Setup(const std::string& exprimentId, const Report& report);
    void OpenReport();

    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_SendReportInfo>& f);

  private:
    engine::Task<void> FetchQuestions(std::string experimentId, int coin);
    engine::DelegateToken _open{};
};

class Popup_SendReport : public BasePopup {
  public:
    engine::Ref<ReportInputPresenter> experimentRequirementsInput;
    engine::Ref<engine::Transform> reportContainer;
    engine::Ref<engine::Button> sendReportButton;
    report::ReportModel _reports;
    std::string _experimentId;
    int _coin = 0;
    std::vector<std::pair<report::ReportQuestionModel, engine::Ref<ReportInputPresenter>>> _answeredReport;

    void Setup(const report::ReportModel& reports, const std::string& experimentId, int coin);
    void GenerateReportInputs();
    void CanClickSendButton(const std::string& input);
    void SendReport();
    report::SubmitReportModel GenerateSubmitModel() const;

    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_SendReport>& f);

  private:
    engine::Task<void> Submit();
    engine::DelegateToken _send{};
    std::vector<std::pair<engine::Ref<engine::InputField>, engine::DelegateToken>> _changes;
    bool _sending = false;
};

class Popup_FinishReportSuccessfully : public BasePopup {
  public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Text> coinReward;
    int _coin = 0;

    void Setup(int coin);
    void SendCoinEvent();

    static void Describe(engine::Fields<Popup_FinishReportSuccessfully>& f);

  private:
    engine::DelegateToken _close{};
};

class Popup_ShowReportResult : public BasePopup {
  public:
    engine::Ref<engine::Text> teacherMessage;
    engine::Ref<engine::Text> score;
    engine::Ref<engine::GameObject> teacherEvalutedArea;
    engine::Ref<ViewReportDataPresenter> experimentRequirementsInput;
    engine::Ref<engine::Transform> reportContainer;
    report::ReportModel _reports;

    void Setup(const std::string& experimentId);
    void SetTeacherText();
    void GenerateReportInputs();

    // "نمره :{grade} از 20" for a score out of 50.
    static std::string GradeText(int score);

    static void Describe(engine::Fields<Popup_ShowReportResult>& f);

  private:
    engine::Task<void> Fetch(std::string experimentId);
};

}  // namespace lab
