/*
 * Starts a request and lets go of it: SendWithoutWaiting forgets the task, so Send is the last
 * place to see the outcome and logs a missing answer, an error status or an exception.
 */
#include "services/background_calls.h"

#include <exception>

#include "engine/core/log.h"

namespace lab {
namespace {

// By value, since the coroutine outlives the call that started it and references would dangle.
engine::Task<> Send(std::shared_ptr<IHttpRequestHandler> handler, std::shared_ptr<HttpRequest> request,
                    std::string what) {
    try {
        // Thrown inside the try so that a null handler is logged too.
        if (!handler) throw std::logic_error("no IHttpRequestHandler");
        std::shared_ptr<HttpResponse> response = co_await handler->SendRequest<HttpResponse>(request);
        if (!response) {
            engine::Log::Warning(what + " got no answer");
        } else if (!response->IsSuccess()) {
            engine::Log::Warning(what + " was answered with status " + std::to_string(response->StatusCode));
        }
    } catch (const std::exception& error) {
        engine::Log::Warning(what + " was not sent: " + error.what());
    }
}

}  // namespace

void SendWithoutWaiting(std::shared_ptr<IHttpRequestHandler> handler, std::shared_ptr<HttpRequest> request,
                        std::string what) {
    Send(std::move(handler), std::move(request), std::move(what)).Forget();
}

}  // namespace lab
