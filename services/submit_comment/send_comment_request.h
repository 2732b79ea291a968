// POST "/experiments-v2/{experiment id}/1/mission/comment" with the comment and its stars.
#pragma once

#include <string>

#include "engine/net/url_encoding.h"
#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"

namespace lab {

struct SendCommentRequestBody {
    std::string Comment;
    int Stars = 0;

    static void Describe(engine::Fields<SendCommentRequestBody>& f) {
        f.Field("comment_text", &SendCommentRequestBody::Comment);
        f.Field("star", &SendCommentRequestBody::Stars);
    }
};

class SendCommentRequest : public HttpRequest {
  public:
    SendCommentRequest(const SendCommentRequestBody& body, const std::string& experimentId)
        : HttpRequest(body, Path(experimentId), HttpMethod::Post) {}

    // The id is one path segment, whatever it holds.
    static std::string Path(const std::string& experimentId) {
        return "/experiments-v2/" + engine::PercentEncodePathSegment(experimentId) + "/1/mission/comment";
    }
};

}  // namespace lab
