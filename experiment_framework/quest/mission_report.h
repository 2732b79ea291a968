// The detached report of a finished mission and the refresh that follows it. It holds nothing of
// the scene, so it runs on after the scene that started it is gone.
#pragma once

#include <string>

namespace lab::framework {

// Reports the mission item of `missionType` for the selected experiment, then stores the
// experiment and its missions fetched again. Every failure ends it with one log line.
void StartMissionReport(std::string missionType);

}  // namespace lab::framework
