// The HTTP pipeline to the backend API as every client sees it.
//
//     auto request = std::make_shared<CheckUserRequest>(CheckUserBody{phone});
//     std::shared_ptr<CheckUserResponse> response =
//         co_await handler->SendRequest<CheckUserResponse>(request);
//     if (!response) ...                       // no answer (offline, time-out, refused)
//     if (!response->IsSuccess()) ...          // any HTTP status is a response
//     auto parsed = response->ParseData<CheckUserResponse>();
//
// Rules it keeps:
// - Transport failures are a null response, never an exception. A request that cannot be built
//   (a URL that is not absolute, a body that cannot be written, no popup manager when the
//   connection dialog must open) ends the returned task with that error.
// - The typed SendRequest is a template over one virtual operation, so a fake handler in a test
//   implements SendRequestAs and the two token operations only.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/task.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/http/http_response.h"
#include "infrastructure/service_locator.h"

namespace lab {

class IHttpRequestHandler : public Service {
  public:
    // Makes the empty response object an answer is read into.
    using ResponseFactory = std::shared_ptr<HttpResponse> (*)();

    // A new THttpResponse holding the answer's bytes and status, or null when no answer came.
    template <HttpResponseType THttpResponse>
    engine::Task<std::shared_ptr<THttpResponse>> SendRequest(std::shared_ptr<HttpRequest> request) {
        return Downcast<THttpResponse>(SendRequestAs(std::move(request), &Create<THttpResponse>));
    }

    // Sends "Authorization: Bearer <accessToken>" from now on, replacing a token already set.
    virtual void SetAccessToken(std::string accessToken) = 0;
    virtual void RemoveAccessToken() = 0;

    // The core of SendRequest: the response object comes from `create`.
    virtual engine::Task<std::shared_ptr<HttpResponse>> SendRequestAs(std::shared_ptr<HttpRequest> request,
                                                                      ResponseFactory create) = 0;

    template <HttpResponseType THttpResponse>
    static std::shared_ptr<HttpResponse> Create() {
        return std::make_shared<THttpResponse>();
    }

  private:
    template <HttpResponseType THttpResponse>
    static engine::Task<std::shared_ptr<THttpResponse>> Downcast(
        engine::Task<std::shared_ptr<HttpResponse>> sending) {
        std::shared_ptr<HttpResponse> response = co_await sending;
        if (!response) co_return nullptr;
        auto typed = std::dynamic_pointer_cast<THttpResponse>(response);
        // Only a handler that ignored the factory gets here.
        if (!typed) throw std::logic_error("SendRequestAs answered with another response class");
        co_return typed;
    }
};

}  // namespace lab
