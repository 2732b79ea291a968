// The student's experiment reviews (consumer variant).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "infrastructure/service_locator.h"
#include "services/review/review_messages.h"

namespace lab {

class IReviewService : public Service {
  public:
    // The review and the coins it granted; null when no answer came, the server refused it (an
    // error status) or the answer does not read as a review.
    virtual engine::Task<std::shared_ptr<SendReviewResponse>> SendReview(
        std::string experimentId, SendReviewRequestModel sendReviewRequestModel) = 0;
    // Null when no answer came or it does not read as a list of reviews.
    virtual engine::Task<std::shared_ptr<std::vector<GetMyReviewResponse>>> GetMyReviews() = 0;
};

}  // namespace lab
