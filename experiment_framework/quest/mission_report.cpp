#include "experiment_framework/quest/mission_report.h"

namespace lab::framework {

void StartMissionReport(std::string missionType) {
    (void)missionType;
}

}  // namespace lab::framework
