/*
 * Turns a request into a transfer on a shared pump and hands back a task for its result. Send does
 * the work and the verb methods only fill in a request for it. It validates the request, merges in
 * the client's default headers, starts the transfer and then ties the caller's cancellation to it.
 * Bad input ends in a failed task and cancellation in a canceled one, while an unreachable network
 * or a transfer without an answer gives an empty result. An HTTP error status is still an ordinary
 * result.
 */
#include "engine/net/http_client.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/net/header_names.h"
#include "engine/net/network.h"
#include "engine/net/transfer_pump.h"
#include "engine/net/url_encoding.h"

namespace engine {

// The return after the switch covers values outside the enumeration. With no default case,
// compilers can warn when a new method is not handled.
std::string_view ToString(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
        case HttpMethod::Head:
            return "HEAD";
    }
    return "GET";
}

namespace {

// The target goes through UrlForLog rather than into the log as received. If several Location
// headers exist, the last one is reported; without one the text says "nowhere".
void LogUnfollowedRedirect(HttpMethod method, const detail::TransferDone& done) {
    std::string location = "nowhere";
    for (const auto& [name, value] : done.headers)
        if (detail::SameHeaderName(name, "Location")) location = UrlForLog(value);
    Log::Warning("HttpClient: the " + std::string(ToString(method)) + " answer " +
                 std::to_string(done.status) + " redirects to " + location +
                 "; a request of this method is not sent on");
}

}  // namespace

// Returns a copy of the first match, ignoring case. A header that is present but empty gives an
// empty string, not nullopt.
std::optional<std::string> HttpResult::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (detail::SameHeaderName(key, name)) return value;
    return std::nullopt;
}

HttpClient::HttpClient(std::chrono::milliseconds timeout) : _timeout(timeout) {
    if (timeout.count() <= 0) throw std::invalid_argument("an HttpClient needs a positive time-out");
}

// Keeps entries of the same name, so adding twice stores two. The check comes first, so a rejected
// header leaves the list unchanged.
void HttpClient::AddDefaultHeader(std::string name, std::string value) {
    detail::CheckHeader(name, value);
    _defaultHeaders.emplace_back(std::move(name), std::move(value));
}

void HttpClient::SetDefaultHeader(std::string name, std::string value) {
    detail::CheckHeader(name, value);
    // Must come after the check, so that a bad value does not cost the old entry, and before the
    // move below, which empties name.
    RemoveDefaultHeader(name);
    _defaultHeaders.emplace_back(std::move(name), std::move(value));
}

// Removes every entry of that name, whatever its case, and tells whether there was one.
bool HttpClient::RemoveDefaultHeader(std::string_view name) {
    return std::erase_if(_defaultHeaders,
                         [&](const auto& header) { return detail::SameHeaderName(header.first, name); }) > 0;
}

bool HttpClient::ContainsDefaultHeader(std::string_view name) const {
    return DefaultHeader(name).has_value();
}

std::optional<std::string> HttpClient::DefaultHeader(std::string_view name) const {
    for (const auto& [key, value] : _defaultHeaders)
        if (detail::SameHeaderName(key, name)) return value;
    return std::nullopt;
}

// Takes the request by value, so it can move the body out. The checks run in order: URL, headers,
// cancellation, network. A malformed URL therefore fails the task even if the token is already
// canceled.
Task<std::optional<HttpResult>> HttpClient::Send(HttpRequestMessage request,
                                                 CancellationToken cancellation) const {
    using Result = std::optional<HttpResult>;
    // The encoded form is what gets checked and sent, while the error message shows the URL as the
    // caller wrote it.
    std::string url = PercentEncodeUrl(request.url);
    if (!IsAbsoluteHttpUrl(url))
        return Task<Result>::FromException(std::make_exception_ptr(
            std::invalid_argument("not an absolute http or https URL: " + request.url)));
    for (const auto& [name, value] : request.headers) {
        try {
            // Only the request's own headers are checked here, as the defaults were checked when
            // stored. The exception is caught and put in the task, so callers find all input
            // errors in one place.
            detail::CheckHeader(name, value);
        } catch (...) {
            return Task<Result>::FromException(std::current_exception());
        }
    }
    if (cancellation.IsCancellationRequested()) {
        TaskCompletionSource<Result> canceled;
        canceled.SetCanceled();
        return canceled.Task();
    }
    if (!Network::IsReachable()) return Task<Result>::FromResult(std::nullopt);

    // The snapshot: what the defaults are now is what this request sends.
    detail::HeaderPairs headers = _defaultHeaders;
    // Appended, not merged: a request header with the same name as a default does not replace it,
    // and both are in the list.
    headers.insert(headers.end(), request.headers.begin(), request.headers.end());
    // A body given with GET or HEAD is ignored; with DELETE it is sent.
    const bool carriesBody = request.jsonBody.has_value() && request.method != HttpMethod::Get &&
                             request.method != HttpMethod::Head;
    std::vector<std::string> suppressed{"Expect"};
    bool hasContentType = std::any_of(headers.begin(), headers.end(), [](const auto& h) {
        return detail::SameHeaderName(h.first, "Content-Type");
    });
    // A Content-Type from the defaults or the request wins over this one. Without a body the name
    // goes into the suppressed list instead, unless the caller set it.
    if (carriesBody && !hasContentType)
        headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    if (!carriesBody && !hasContentType) suppressed.emplace_back("Content-Type");

    auto transfer = std::make_unique<detail::Transfer>();
    transfer->Configure(url, _timeout);
    transfer->SetMethod(std::string(ToString(request.method)));
    if (carriesBody) transfer->SetBody(std::move(*request.jsonBody));
    transfer->SetHeaders(headers, suppressed);

    TaskCompletionSource<Result> completion;
    // Held by the transfer's completion, so a transfer that ends on its own leaves nothing
    // registered with a long-lived source.
    auto registration = std::make_shared<CancellationRegistration>();
    // Used only to decide whether a 3xx answer deserves a warning in the log.
    const bool follows = request.method == HttpMethod::Get || request.method == HttpMethod::Head;
    // Set before Start, which takes ownership of the transfer. The callback holds its own
    // completion and registration, since Send has normally returned by the time it runs.
    transfer->OnDone(
        [completion, registration, follows, method = request.method](detail::TransferDone& done) mutable {
            if (done.outcome != detail::TransferOutcome::Completed || done.status <= 0) {
                completion.SetResult(Result{});
                return;
            }
            // Has to run before the headers are moved out of done below, because it searches them
            // for the target.
            if (!follows && done.status >= 300 && done.status <= 399) LogUnfollowedRedirect(method, done);
            HttpResult result;
            result.status = done.status;
            result.reasonPhrase = std::move(done.reasonPhrase);
            result.version = std::move(done.version);
            result.headers = std::move(done.headers);
            result.body = std::move(done.body);
            completion.SetResult(Result{std::move(result)});
        });
    // Cancellation is registered only after this, as its callback needs the id to name the
    // transfer it should drop.
    const std::uint64_t id = detail::TransferPump::Get().Start(std::move(transfer));
    *registration = cancellation.Register([completion, id]() mutable {
        // Dropping the transfer drops its completion, and with it this registration: keep our own
        // copy of the source.
        auto canceled = completion;
        // The token's source may outlive the pump, so its existence is checked before the cancel.
        // The task is marked canceled either way.
        if (detail::TransferPump::Exists()) detail::TransferPump::Get().Cancel(id);
        canceled.SetCanceled();
    });
    return completion.Task();
}

// The values follow the field order of HttpRequestMessage: method, URL, headers, body.
Task<std::optional<HttpResult>> HttpClient::Get(std::string url, HttpHeaders headers) const {
    return Send({HttpMethod::Get, std::move(url), std::move(headers), std::nullopt});
}

Task<std::optional<HttpResult>> HttpClient::Head(std::string url, HttpHeaders headers) const {
    return Send({HttpMethod::Head, std::move(url), std::move(headers), std::nullopt});
}

// Passing nullopt sends no body and adds no default Content-Type; an empty string still counts as
// a body and gets one.
Task<std::optional<HttpResult>> HttpClient::Post(std::string url, std::optional<std::string> jsonBody,
                                                 HttpHeaders headers) const {
    return Send({HttpMethod::Post, std::move(url), std::move(headers), std::move(jsonBody)});
}

Task<std::optional<HttpResult>> HttpClient::Put(std::string url, std::optional<std::string> jsonBody,
                                                HttpHeaders headers) const {
    return Send({HttpMethod::Put, std::move(url), std::move(headers), std::move(jsonBody)});
}

Task<std::optional<HttpResult>> HttpClient::Delete(std::string url, std::optional<std::string> jsonBody,
                                                   HttpHeaders headers) const {
    return Send({HttpMethod::Delete, std::move(url), std::move(headers), std::move(jsonBody)});
}

}  // namespace engine
