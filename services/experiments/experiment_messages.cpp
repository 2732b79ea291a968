/*
 * Builds the experiment path from a fixed prefix and the encoded id.
 */
#include "services/experiments/experiment_messages.h"

#include "engine/net/url_encoding.h"

namespace lab {

std::string ExperimentPath(std::string_view experimentId) {
    return "/experiments-v2/" + engine::PercentEncodePathSegment(experimentId);
}

}  // namespace lab
