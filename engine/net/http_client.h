// engine/net: the HTTP client of the app's API pipeline, the pollable web request of routines,
// reachability and URL encoding, over libcurl's multi interface pumped by the frame loop.
//
// Rules it keeps:
// - No thread of ours. Transfers move on at frame step 7 (before the dispatcher drain), so a
//   reply that arrived resumes its awaiter in the same frame; while transfers run, RunUntil
//   blocks on their sockets for a moment instead of spinning.
// - Any HTTP status is a result. "No answer" (refused, DNS, TLS, time-out, a broken reply) is an
//   empty optional, never an exception. A URL that is not absolute http or https is a
//   programming error: the task faults with std::invalid_argument.
// - When Network::reachability() says NotReachable, a request fails at once: the task is
//   already complete with no answer and nothing is sent.
// - The default headers are copied when a request is built, so changing them later never
//   changes a request in flight. Header names compare without regard to case; a name or value
//   with a line break is refused (std::invalid_argument), so no outside text can add headers.
// - TLS peer and host verification are always on; there is no switch. A GET or HEAD follows
//   redirects within http and https, at most 10, and curl drops "Authorization" when one leaves
//   the host. Any other method follows none: its result is the redirect itself, logged as a
//   warning, so a body never travels on to another origin.
// - Main thread only.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/cancellation.h"
#include "engine/core/task.h"

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class HttpMethod { Get, Post, Put, Delete, Head };

std::string_view ToString(HttpMethod method);

struct HttpRequestMessage {
    HttpMethod method = HttpMethod::Get;
    // Absolute http or https URL. Characters that cannot stand in a URL (spaces, non-ASCII) are
    // percent-encoded on the way out; reserved characters are left alone.
    std::string url;
    // Sent after the default headers.
    HttpHeaders headers;
    // JSON text, sent as UTF-8 with "Content-Type: application/json; charset=utf-8". A GET or
    // HEAD never carries a body (it is ignored there).
    std::optional<std::string> jsonBody;
};

struct HttpResult {
    int status = 0;
    std::string reasonPhrase;  // "OK"
    std::string version;       // "1.1"
    HttpHeaders headers;       // in arrival order, as the final answer gave them
    std::string body;          // bytes

    // The first value of the header `name` (any case), or nullopt.
    std::optional<std::string> Header(std::string_view name) const;
    bool IsSuccessStatus() const { return status >= 200 && status <= 299; }
};

class HttpClient {
  public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    // `timeout` covers the whole exchange: connect, send, headers and body.
    explicit HttpClient(std::chrono::milliseconds timeout = kDefaultTimeout);

    std::chrono::milliseconds timeout() const { return _timeout; }

    // Default headers, sent with every request of this client.
    void AddDefaultHeader(std::string name, std::string value);
    // Replaces every value of `name` with one.
    void SetDefaultHeader(std::string name, std::string value);
    // Removes every value of `name`; false when there was none.
    bool RemoveDefaultHeader(std::string_view name);
    bool ContainsDefaultHeader(std::string_view name) const;
    std::optional<std::string> DefaultHeader(std::string_view name) const;
    const HttpHeaders& DefaultHeaders() const { return _defaultHeaders; }

    // Starts the request now; the task completes from the frame loop. Canceling `cancellation` stops
    // the transfer at once (nothing more is sent or received) and ends the task canceled; a token
    // canceled beforehand sends nothing.
    Task<std::optional<HttpResult>> Send(HttpRequestMessage request,
                                         CancellationToken cancellation = {}) const;

    Task<std::optional<HttpResult>> Get(std::string url, HttpHeaders headers = {}) const;
    Task<std::optional<HttpResult>> Head(std::string url, HttpHeaders headers = {}) const;
    Task<std::optional<HttpResult>> Post(std::string url, std::optional<std::string> jsonBody,
                                         HttpHeaders headers = {}) const;
    Task<std::optional<HttpResult>> Put(std::string url, std::optional<std::string> jsonBody,
                                        HttpHeaders headers = {}) const;
    Task<std::optional<HttpResult>> Delete(std::string url,
                                           std::optional<std::string> jsonBody = std::nullopt,
                                           HttpHeaders headers = {}) const;

  private:
    std::chrono::milliseconds _timeout;
    HttpHeaders _defaultHeaders;
};

}  // namespace engine
