// The message of the experiment call: GET "/experiments-v2/<experiment id>" -> ExperimentModel.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "infrastructure/http/http_request.h"
#include "infrastructure/http/http_response.h"
#include "infrastructure/models/experiment_model.h"

namespace lab {

// The id is percent-encoded as one path segment.
std::string ExperimentPath(std::string_view experimentId);

class GetExperimentByIdRequest : public HttpRequest {
  public:
    explicit GetExperimentByIdRequest(std::string_view experimentId)
        : HttpRequest(nullptr, ExperimentPath(experimentId), HttpMethod::Get) {}
};

class GetExperimentByIdResponse : public HttpResponse {
  public:
    // The body parsed as one experiment on first use, the same object afterwards. Throws
    // engine::JsonParseError when the body does not parse.
    std::shared_ptr<ExperimentModel> Experiment() {
        if (!_experiment) _experiment = ParseData<ExperimentModel>();
        return _experiment;
    }

  private:
    std::shared_ptr<ExperimentModel> _experiment;
};

}  // namespace lab
