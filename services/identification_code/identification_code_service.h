// The student's identification code: a placeholder that no layer installs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/service_locator.h"

namespace lab {

class IdentificationCodeService : public Service {
  public:
    virtual std::string GetMyIdentificationCode() = 0;
    virtual void SetIdentificationCode(std::string identificationCode) = 0;
};

// Holds the pipeline and the data store without using them.
class IdentificationCodeImp : public IdentificationCodeService {
  public:
    // The answer to each GetMyIdentificationCode call. It views a string literal, so it stays
    // valid for the whole run; the getter copies it into a string the caller owns.
    static constexpr std::string_view kDummyCode = "this is a dummy code";

    // Takes both pointers by value and moves them into the members, so a caller can hand over its
    // own reference.
    IdentificationCodeImp(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                          std::shared_ptr<IDataManager> dataManager)
        : _httpRequestHandler(std::move(httpRequestHandler)), _dataManager(std::move(dataManager)) {}

    std::string GetMyIdentificationCode() override;
    // Discards its argument: a GetMyIdentificationCode after it still returns kDummyCode.
    void SetIdentificationCode(std::string identificationCode) override;

  private:
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    std::shared_ptr<IDataManager> _dataManager;
};

}  // namespace lab
