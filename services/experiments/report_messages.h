// The messages of the lab-report calls.
//
//   GET  "/experiments-v2/<experiment id>/1/report"          -> ReportModel
//   POST "/experiments-v2/<experiment id>/1/submit-report"   SubmitReportModel
//        -> one object with the members of SubmitResultModel and "awardedBadges"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/http/http_response.h"
#include "infrastructure/models/mission_models.h"

namespace lab::report {

std::string ReportPath(std::string_view experimentId);
std::string SubmitReportPath(std::string_view experimentId);

// One question with the student's current answer (empty or absent while unanswered).
struct ReportQuestionModel {
    std::string QuestionId;
    std::string QuestionText;
    std::string Answer;

    static void Describe(engine::Fields<ReportQuestionModel>& f) {
        f.Field("id", &ReportQuestionModel::QuestionId);
        f.Field("question_text", &ReportQuestionModel::QuestionText);
        f.Field("answer", &ReportQuestionModel::Answer);
    }
};

// The questionnaire of one experiment, with the teacher's grade once evaluated.
struct ReportModel {
    std::vector<ReportQuestionModel> Questions;
    int score = 0;
    std::string message;
    bool evaluated = false;

    static void Describe(engine::Fields<ReportModel>& f) {
        f.Field("questions", &ReportModel::Questions);
        f.Field("score", &ReportModel::score);
        f.Field("message", &ReportModel::message);
        f.Field("evaluated", &ReportModel::evaluated);
    }
};

struct ReportAnswerModel {
    std::string QuestionId;
    std::string QuestionText;
    std::string Answer;

    static void Describe(engine::Fields<ReportAnswerModel>& f) {
        f.Field("question_id", &ReportAnswerModel::QuestionId);
        f.Field("question_text", &ReportAnswerModel::QuestionText);
        f.Field("answer", &ReportAnswerModel::Answer);
    }
};

// The body of a submit: one answer per question.
struct SubmitReportModel {
    std::vector<ReportAnswerModel> Questions;

    static void Describe(engine::Fields<SubmitReportModel>& f) {
        f.Field("questions", &SubmitReportModel::Questions);
    }
};

// Declared with the messages; no call answers with it.
struct GetReportQuestionResponseBody {
    std::vector<ReportModel> Reports;

    static void Describe(engine::Fields<GetReportQuestionResponseBody>& f) {
        f.Field("Reports", &GetReportQuestionResponseBody::Reports);
    }
};

// One answered question of a stored report.
struct Question {
    std::string QuestionId;
    std::string QuestionText;
    std::string Answer;

    static void Describe(engine::Fields<Question>& f) {
        f.Field("question_id", &Question::QuestionId);
        f.Field("question_text", &Question::QuestionText);
        f.Field("answer", &Question::Answer);
    }
};

// The stored report as the submit answer gives it.
struct SubmitResultModel {
    std::string Id;
    std::string ExperimentId;
    std::string ExperimentVersionId;
    std::vector<Question> Questions;
    int Score = 0;
    std::string Message;
    int Coin = 0;
    std::string CreatedAt;
    std::string UpdatedAt;

    static void Describe(engine::Fields<SubmitResultModel>& f) {
        f.Field("_id", &SubmitResultModel::Id);
        f.Field("experimentId", &SubmitResultModel::ExperimentId);
        f.Field("experimentVersionId", &SubmitResultModel::ExperimentVersionId);
        f.Field("questions", &SubmitResultModel::Questions);
        f.Field("score", &SubmitResultModel::Score);
        f.Field("message", &SubmitResultModel::Message);
        f.Field("coin", &SubmitResultModel::Coin);
        f.Field("createdAt", &SubmitResultModel::CreatedAt);
        f.Field("updatedAt", &SubmitResultModel::UpdatedAt);
    }
};

// The badges of a submit answer, read from the same body as SubmitResultModel.
class SubmitReportResponse : public HttpResponse {
  public:
    std::vector<AwardedBadge> awardedBadge;

    static void Describe(engine::Fields<SubmitReportResponse>& f) {
        f.Field("awardedBadges", &SubmitReportResponse::awardedBadge);
    }
};

class GetReportQuestionRequest : public HttpRequest {
  public:
    explicit GetReportQuestionRequest(std::string_view experimentId)
        : HttpRequest(nullptr, ReportPath(experimentId), HttpMethod::Get) {}
};

class GetReportQuestionResponse : public HttpResponse {};

class SubmitReportRequest : public HttpRequest {
  public:
    SubmitReportRequest(const SubmitReportModel& body, std::string_view experimentId)
        : HttpRequest(body, SubmitReportPath(experimentId), HttpMethod::Post) {}
};

}  // namespace lab::report
