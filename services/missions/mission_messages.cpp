/*
 * Builds the paths of the mission calls on one shared prefix, so the experiment id is
 * percent-encoded in a single place while the suffix is appended as it stands.
 */
#include "services/missions/mission_messages.h"

#include "engine/net/url_encoding.h"

namespace lab {

std::string ExperimentCallPath(std::string_view experimentId, std::string_view rest) {
    return "/experiments-v2/" + engine::PercentEncodePathSegment(experimentId) + "/1" + std::string(rest);
}

std::string MissionPath(std::string_view experimentId) {
    return ExperimentCallPath(experimentId, "/mission");
}

std::string MissionCompletePath(std::string_view experimentId) {
    return ExperimentCallPath(experimentId, "/mission/complete");
}

}  // namespace lab
