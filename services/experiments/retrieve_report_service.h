// The lab-report questionnaire of an experiment: read it, tell whether the student has answered
// it, and submit the answers.
#pragma once

#include <memory>
#include <string>

#include "engine/core/task.h"
#include "infrastructure/service_locator.h"
#include "services/experiments/report_messages.h"

namespace lab {

class RetrieveReportService : public Service {
  public:
    // Always asks the server. Fails without an answer or on a body that does not parse.
    virtual engine::Task<std::shared_ptr<report::ReportModel>> GetReportContent(std::string experimentId) = 0;
    // The stored report. Fails without a successful answer, marking and storing nothing.
    virtual engine::Task<std::shared_ptr<report::SubmitResultModel>> SendReports(
        report::SubmitReportModel model, std::string experimentId) = 0;
    // True when the first question carries an answer; false for a questionnaire without questions.
    virtual engine::Task<bool> HasReport(std::string experimentId) = 0;
};

}  // namespace lab
