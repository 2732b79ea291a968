/*
 * Builds the two lab-report paths by handing the id and a fixed suffix to ExperimentCallPath.
 */
#include "services/experiments/report_messages.h"

#include "services/missions/mission_messages.h"

namespace lab::report {

std::string ReportPath(std::string_view experimentId) {
    return ExperimentCallPath(experimentId, "/report");
}

std::string SubmitReportPath(std::string_view experimentId) {
    return ExperimentCallPath(experimentId, "/submit-report");
}

}  // namespace lab::report
