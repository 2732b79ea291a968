// The remote configuration over the HTTP pipeline.
//
// Rules it keeps:
// - The list is fetched at most once per process: an answer that parses is kept for good, even
//   when its status was an error. With no answer (or an unreadable one) nothing is kept and the
//   next call fetches again.
// - Callers that ask while the fetch is under way share it: one request in all.
// - Build it with std::make_shared: a fetch in flight keeps the service alive.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/config/config_response.h"
#include "infrastructure/config/config_service.h"
#include "infrastructure/http/i_http_request_handler.h"

namespace lab {

class ConfigServiceImp : public ConfigService, public std::enable_shared_from_this<ConfigServiceImp> {
  public:
    static constexpr const char* kConfigsPath = "/corva-configs";

    explicit ConfigServiceImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler);

    engine::Task<std::shared_ptr<ConfigModel>> GetConfig(std::string key) override;
    engine::Task<std::optional<std::vector<ConfigModel>>> GetConfigs() override;

    const std::shared_ptr<IHttpRequestHandler>& httpRequestHandler() const { return _httpRequestHandler; }

  private:
    // Completes once a fetch has ended; _configResponse is set when it produced an answer.
    engine::Task<> EnsureFetched();
    engine::Task<> Fetch();

    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<ConfigResponse> _configResponse;
    engine::Task<> _fetching;
};

}  // namespace lab
