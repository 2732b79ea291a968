/*
 * Turns a comment and its stars into one POST and hands it over without waiting for the answer.
 */
#include "services/submit_comment/submit_comment_imp.h"

#include <utility>

#include "services/background_calls.h"
#include "services/submit_comment/send_comment_request.h"

namespace lab {

SubmitCommentImp::SubmitCommentImp()
    : _httpRequestHandler(ServiceLocator::FindService<IHttpRequestHandler>()),
      _dataManager(ServiceLocator::FindService<IDataManager>()) {}

void SubmitCommentImp::SubmitComment(std::string experimentId, std::string comment, int stars) {
    SendCommentRequestBody body;
    body.Comment = std::move(comment);
    body.Stars = stars;
    auto request = std::make_shared<SendCommentRequest>(body, experimentId);
    // The id is copied into the request, not moved, because the label for the log still needs it
    // here.
    SendWithoutWaiting(_httpRequestHandler, std::move(request), "comment for experiment " + experimentId);
}

}  // namespace lab
