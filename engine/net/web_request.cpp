/*
 * Runs one HTTP request from setup to a stored result. Factories and setters fill a State object;
 * SendWebRequest() copies those settings into a Transfer and hands it to the TransferPump, keeping
 * its id. The transfer's completion callback writes the answer into the State and closes it
 * through End(), which also completes the task the sender awaits. Abort() and an offline start
 * reach End() without waiting for an answer. The callback holds the State weakly, so an unfinished
 * transfer never keeps a destroyed request's data alive.
 */
#include "engine/net/web_request.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "engine/net/header_names.h"
#include "engine/net/network.h"
#include "engine/net/transfer_pump.h"
#include "engine/net/url_encoding.h"

namespace engine {

std::string_view ToString(WebRequestResult result) {
    switch (result) {
        case WebRequestResult::InProgress:
            return "InProgress";
        case WebRequestResult::Success:
            return "Success";
        case WebRequestResult::ConnectionError:
            return "ConnectionError";
        case WebRequestResult::ProtocolError:
            return "ProtocolError";
        case WebRequestResult::DataProcessingError:
            return "DataProcessingError";
    }
    // Reached for a value outside the enumerators, such as a bad cast; the switch has no default,
    // so a compiler can warn when a new enumerator is left out.
    return "InProgress";
}

// Lives on the heap behind a shared_ptr, so its address survives a move of the WebRequest and the
// callbacks can watch it through a weak_ptr.
struct WebRequest::State {
    std::string method;
    std::string url;
    double timeoutSeconds = 0;
    long lowSpeedBytesPerSecond = 0;
    long lowSpeedSeconds = 0;
    std::uint64_t maxResponseBytes = 0;
    HttpHeaders headers;
    std::filesystem::path file;
    bool toFile = false;
    bool removeFileOnAbort = false;

    bool sent = false;
    bool done = false;
    std::uint64_t transferId = 0;
    WebRequestResult result = WebRequestResult::InProgress;
    std::string error;
    long responseCode = 0;
    std::string data;
    HttpHeaders responseHeaders;
    std::uint64_t received = 0;
    std::uint64_t expected = 0;
    TaskCompletionSource<void> completion;

    // Closes the request. The outcome fields are set before the completion is signalled, so
    // whoever it wakes reads final values. `canceled` changes just how the task ends, not the
    // stored result.
    void End(WebRequestResult how, std::string why, bool canceled = false) {
        done = true;
        result = how;
        error = std::move(why);
        // With the id at 0, downloadedBytes() stops looking for a transfer and returns the last
        // stored count.
        transferId = 0;
        if (how != WebRequestResult::Success && toFile && removeFileOnAbort) {
            // The error_code overload reports failure without throwing, so a file that was never
            // created or cannot be deleted does not stop the completion below from being
            // signalled.
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
        if (canceled)
            completion.SetCanceled();
        else
            completion.SetResult();
    }
};

WebRequest::WebRequest(std::string method, std::string url) : _state(std::make_shared<State>()) {
    _state->method = std::move(method);
    _state->url = std::move(url);
}

WebRequest WebRequest::Head(std::string url, double timeoutSeconds) {
    WebRequest request("HEAD", std::move(url));
    request.SetTimeout(timeoutSeconds);
    return request;
}

WebRequest WebRequest::Get(std::string url) {
    return WebRequest("GET", std::move(url));
}

WebRequest WebRequest::GetToFile(std::string url, std::filesystem::path path, bool removeFileOnAbort) {
    WebRequest request("GET", std::move(url));
    request._state->file = std::move(path);
    request._state->toFile = true;
    request._state->removeFileOnAbort = removeFileOnAbort;
    return request;
}

WebRequest::WebRequest(WebRequest&&) noexcept = default;

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        // The request being overwritten is ended first; otherwise its State would go away with its
        // task still pending.
        Dispose();
        _state = std::move(other._state);
    }
    return *this;
}

WebRequest::~WebRequest() {
    Dispose();
}

// The settings, unlike the result readers below, are read without a null check, so neither this
// nor the setters may be called on a moved-from request.
const std::string& WebRequest::url() const {
    return _state->url;
}

void WebRequest::SetUrl(std::string url) {
    if (_state->sent) throw std::logic_error("the URL of a web request cannot change once it is sent");
    _state->url = std::move(url);
}

double WebRequest::timeout() const {
    return _state->timeoutSeconds;
}

void WebRequest::SetTimeout(double seconds) {
    // Negative values and NaN both fail the comparison and become 0, which means no time-out.
    _state->timeoutSeconds = seconds > 0 ? seconds : 0;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    // Checked before the list is touched, so a header refused by an exception leaves the earlier
    // value in place.
    detail::CheckHeader(name, value);
    // Removing and then appending keeps one entry per name, but a replaced header moves to the end
    // of the list.
    std::erase_if(_state->headers, [&](const auto& h) { return detail::SameHeaderName(h.first, name); });
    _state->headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetLowSpeedLimit(long bytesPerSecond, long seconds) {
    _state->lowSpeedBytesPerSecond = std::max(bytesPerSecond, 0L);
    _state->lowSpeedSeconds = std::max(seconds, 0L);
}

void WebRequest::SetMaxResponseBytes(std::uint64_t bytes) {
    _state->maxResponseBytes = bytes;
}

std::optional<std::string> WebRequest::GetRequestHeader(std::string_view name) const {
    for (const auto& [key, value] : _state->headers)
        if (detail::SameHeaderName(key, name)) return value;
    return std::nullopt;
}

std::string WebRequest::method() const {
    return _state->method;
}

// Settings are handed to the transfer here, so a time-out, limit or header changed afterwards does
// not reach the running exchange.
Task<void> WebRequest::SendWebRequest() {
    if (!_state) throw std::logic_error("a moved-from web request cannot be sent");
    if (_state->sent) throw std::logic_error("a web request is sent once");
    // Set before the network check, so an attempt made offline also uses up the request; a retry
    // needs a new one.
    _state->sent = true;
    // Taken before End() can run, so the offline path returns a task that has already completed.
    auto task = _state->completion.Task();
    if (!Network::IsReachable()) {
        _state->End(WebRequestResult::ConnectionError, "No network connection");
        return task;
    }

    auto transfer = std::make_unique<detail::Transfer>();
    // The URL is encoded at this point and the stored one stays as given. The time-out goes from
    // seconds to whole milliseconds with the fraction cut off: 2.5 becomes 2500.
    transfer->Configure(PercentEncodeUrl(_state->url),
                        std::chrono::milliseconds(static_cast<long long>(_state->timeoutSeconds * 1000.0)));
    transfer->SetMethod(_state->method);
    transfer->SetHeaders(_state->headers);
    if (_state->toFile) transfer->SetBodyFile(_state->file.string());
    // The limit needs both a rate and a duration; either one at 0 leaves it off.
    if (_state->lowSpeedBytesPerSecond > 0 && _state->lowSpeedSeconds > 0)
        transfer->SetLowSpeedLimit(_state->lowSpeedBytesPerSecond, _state->lowSpeedSeconds);
    if (_state->maxResponseBytes > 0) transfer->SetMaxBodyBytes(_state->maxResponseBytes);

    std::weak_ptr<State> weak = _state;
    // Rides with the completion: when the transfer is dropped without finishing, nothing else would
    // ever end the request, and its awaiter holds the request that holds the awaited task.
    std::shared_ptr<void> endIfDropped(nullptr, [weak](void*) {
        // A shared_ptr made from a null pointer still runs its deleter when the last copy goes.
        // The callback below holds a copy, so destroying the callback triggers this check; after a
        // normal finish `done` is already true and nothing happens.
        auto state = weak.lock();
        if (state && !state->done)
            state->End(WebRequestResult::ConnectionError, "the request was dropped", true);
    });
    transfer->OnDone([weak, endIfDropped](detail::TransferDone& done) {
        auto state = weak.lock();
        // A report that arrives after the request was destroyed or already ended must not
        // overwrite the result.
        if (!state || state->done) return;
        // Stored before the outcome is examined, so a failed request still exposes the status,
        // headers and byte counts that came with the report.
        state->responseCode = done.status;
        state->received = done.receivedBytes;
        state->expected = done.expectedBytes;
        state->responseHeaders = std::move(done.headers);
        state->data = std::move(done.body);
        switch (done.outcome) {
            case detail::TransferOutcome::TransportFailed:
                state->End(WebRequestResult::ConnectionError, std::move(done.errorText));
                return;
            case detail::TransferOutcome::WriteFailed:
                state->End(WebRequestResult::DataProcessingError, std::move(done.errorText));
                return;
            case detail::TransferOutcome::Completed:
                break;
        }
        // An exchange that completed can still be a failure. Version 1.1, status 404 and reason
        // "Not Found" give "HTTP/1.1 404 Not Found"; without a reason the text stops after the
        // number. A status of 399 or lower counts as Success.
        if (done.status >= 400) {
            std::string line = "HTTP/" + done.version + " " + std::to_string(done.status);
            if (!done.reasonPhrase.empty()) line += " " + done.reasonPhrase;
            state->End(WebRequestResult::ProtocolError, std::move(line));
            return;
        }
        state->End(WebRequestResult::Success, {});
    });
    // Progress is read from the running transfer, so keep only its id.
    _state->transferId = detail::TransferPump::Get().Start(std::move(transfer));
    return task;
}

bool WebRequest::isDone() const {
    return _state && _state->done;
}

WebRequestResult WebRequest::result() const {
    return _state ? _state->result : WebRequestResult::InProgress;
}

const std::string& WebRequest::error() const {
    // Gives the returned reference something lasting to point at when the request has been moved
    // from.
    static const std::string none;
    return _state ? _state->error : none;
}

long WebRequest::responseCode() const {
    return _state ? _state->responseCode : 0;
}

// Although const, this refreshes both `received` and `expected` in the shared State while the
// transfer can be found; afterwards it returns the last stored count.
std::uint64_t WebRequest::downloadedBytes() const {
    if (!_state) return 0;
    if (_state->transferId != 0 && detail::TransferPump::Exists()) {
        if (const auto* transfer = detail::TransferPump::Get().Find(_state->transferId)) {
            _state->received = transfer->receivedBytes();
            _state->expected = transfer->expectedBytes();
        }
    }
    return _state->received;
}

float WebRequest::downloadProgress() const {
    if (!_state) return 0;
    // Decided before any sizes are compared: a success of unknown length reads 1, and a failure
    // falls back to 0 however much had arrived.
    if (_state->done) return _state->result == WebRequestResult::Success ? 1.0f : 0.0f;
    // Must come before `expected` is read, because this call refreshes it. With 250 of 1000 bytes
    // received the result is 0.25.
    std::uint64_t received = downloadedBytes();
    if (_state->expected == 0) return 0;
    return std::min(
        1.0f, static_cast<float>(static_cast<double>(received) / static_cast<double>(_state->expected)));
}

const std::string& WebRequest::data() const {
    static const std::string none;
    return _state ? _state->data : none;
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    if (!_state) return std::nullopt;
    for (const auto& [key, value] : _state->responseHeaders)
        if (detail::SameHeaderName(key, name)) return value;
    return std::nullopt;
}

void WebRequest::Abort() {
    if (!_state || !_state->sent || _state->done) return;
    // The transfer closes its file when dropped, so the partial file can go right after.
    if (_state->transferId != 0 && detail::TransferPump::Exists()) {
        // Called for its side effect: it saves the latest counts while the transfer can still be
        // found, so they stay readable after the cancel.
        downloadedBytes();
        detail::TransferPump::Get().Cancel(_state->transferId);
    }
    _state->End(WebRequestResult::ConnectionError, "Request aborted");
}

void WebRequest::Dispose() {
    // The state is null after a move, so destroying a moved-from request does nothing.
    if (!_state) return;
    Abort();
}

}  // namespace engine
