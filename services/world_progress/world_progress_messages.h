// The progress of a world and of one experiment, and their requests. Ids from outside are
// percent-encoded into their path segment, so no id can reach another path.
#pragma once

#include <string>
#include <vector>

#include "engine/net/url_encoding.h"
#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"

namespace lab {

struct ExperimentProgress {
    std::string ExperimentId;
    int Progress = 0;

    static void Describe(engine::Fields<ExperimentProgress>& f) {
        f.Field("experimentId", &ExperimentProgress::ExperimentId);
        f.Field("progress", &ExperimentProgress::Progress);
    }
};

struct WorldProgressModel {
    std::string WorldId;
    std::vector<ExperimentProgress> Experiments;

    static void Describe(engine::Fields<WorldProgressModel>& f) {
        f.Field("worldId", &WorldProgressModel::WorldId);
        f.Field("experiments", &WorldProgressModel::Experiments);
    }
};

// GET "/world/" + world id + "/progress"
class GetWorldProgressRequest : public HttpRequest {
  public:
    explicit GetWorldProgressRequest(const std::string& worldId)
        : HttpRequest(nullptr, "/world/" + engine::PercentEncodePathSegment(worldId) + "/progress",
                      HttpMethod::Get) {}
};

// GET "/world/experiments/" + experiment id + "/progress"
class GetExperimentProgressRequest : public HttpRequest {
  public:
    explicit GetExperimentProgressRequest(const std::string& experimentId)
        : HttpRequest(nullptr,
                      "/world/experiments/" + engine::PercentEncodePathSegment(experimentId) + "/progress",
                      HttpMethod::Get) {}
};

}  // namespace lab
