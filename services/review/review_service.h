// The review client over the HTTP pipeline. Failures are null results, never errors, so the
// review popup shows its error dialog; a refused review is a failure too, so no coins are shown
// for it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/review/i_review_service.h"

namespace lab {

class ReviewService : public IReviewService {
  public:
    ReviewService(std::shared_ptr<IHttpRequestHandler> httpRequestHandler,
                  std::shared_ptr<IDataManager> dataManager);

    engine::Task<std::shared_ptr<SendReviewResponse>> SendReview(
        std::string experimentId, SendReviewRequestModel sendReviewRequestModel) override;
    engine::Task<std::shared_ptr<std::vector<GetMyReviewResponse>>> GetMyReviews() override;

  private:
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    // Held as the other consumer clients hold it; reviews store nothing.
    std::shared_ptr<IDataManager> _dataManager;
};

}  // namespace lab
