// Recording stand-in for the attribution service client: it logs and keeps what it is asked.
#pragma once

#include <string>
#include <vector>

namespace engine {

class AttributionClient {
  public:
    static AttributionClient& Get();

    void Init(const std::string& appId);
    void SetCustomerUserId(const std::string& customerUserId);

    bool isInitialized() const { return !_appIds.empty(); }
    // The arguments of every Init and every SetCustomerUserId, in call order.
    const std::vector<std::string>& initCalls() const { return _appIds; }
    const std::vector<std::string>& customerUserIds() const { return _customerUserIds; }

  private:
    std::vector<std::string> _appIds;
    std::vector<std::string> _customerUserIds;
};

}  // namespace engine
