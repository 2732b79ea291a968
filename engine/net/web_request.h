// A web request that routines poll frame by frame: the "/health" probe (HEAD with its own
// time-out), plain GETs of pictures (no default headers, no token: nothing is sent but what the
// request itself sets), and downloads to a file with progress.
//
// Rules it keeps:
// - Nothing goes out before SendWebRequest(), so the URL, the time-out and the headers can still
//   be changed (a content hook rewrites the URL).
// - result() says how it ended: Success (an answer below 400), ConnectionError (no answer, no
//   network, or aborted), ProtocolError (an answer of 400 or above; responseCode() has it), or
//   DataProcessingError (the answer could not be written).
// - A download to a file writes the file as bytes arrive; when it ends in anything but Success, or
//   is aborted or disposed early, a request made with removeFileOnAbort deletes what was written.
//   An error answer's body never goes into the file.
// - Dispose() (or destruction) aborts a request still running. The object is move-only.
// - A request whose transfer is dropped unfinished (the process-state reset) ends ConnectionError and
//   its SendWebRequest() task ends canceled, so a coroutine awaiting it is freed rather than kept
//   waiting by the request it holds.
// - Main thread only; like every transfer it moves on at frame step 7.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/task.h"
#include "engine/net/http_client.h"

namespace engine {

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

std::string_view ToString(WebRequestResult result);

class WebRequest {
  public:
    static WebRequest Head(std::string url, double timeoutSeconds);
    static WebRequest Get(std::string url);
    static WebRequest GetToFile(std::string url, std::filesystem::path path, bool removeFileOnAbort = true);

    WebRequest(WebRequest&&) noexcept;
    WebRequest& operator=(WebRequest&&) noexcept;
    ~WebRequest();

    const std::string& url() const;
    void SetUrl(std::string url);
    // Seconds for the whole exchange; 0 means none.
    double timeout() const;
    void SetTimeout(double seconds);
    // Ends the request (ConnectionError) once it has moved fewer than `bytesPerSecond` for `seconds`
    // in a row; 0 turns the limit off.
    void SetLowSpeedLimit(long bytesPerSecond, long seconds);
    // Ends the request (ConnectionError) as soon as the answer announces or passes `bytes` of body,
    // instead of reading what it was never going to use; 0 means no bound.
    void SetMaxResponseBytes(std::uint64_t bytes);
    // Replaces a header of the same name (any case). Line breaks are refused.
    void SetRequestHeader(std::string name, std::string value);
    std::optional<std::string> GetRequestHeader(std::string_view name) const;
    std::string method() const;

    // Starts the transfer. The task completes when isDone() turns true (it never faults). Sending
    // twice, or after Dispose(), is a programming error (std::logic_error).
    Task<void> SendWebRequest();

    bool isDone() const;
    WebRequestResult result() const;
    // Why it did not succeed ("" on success or while running).
    const std::string& error() const;
    // The final status of the answer, 0 when none came.
    long responseCode() const;
    // 0 to 1 for the body; unknown sizes stay at 0 until the end, which is 1.
    float downloadProgress() const;
    std::uint64_t downloadedBytes() const;
    // The body of a GET (or an error answer's body); empty for downloads to a file.
    const std::string& data() const;
    std::optional<std::string> GetResponseHeader(std::string_view name) const;

    // Stops a running request: it ends as ConnectionError "Request aborted".
    void Abort();
    // Aborts when running and releases the transfer; the results stay readable.
    void Dispose();

  private:
    struct State;
    WebRequest(std::string method, std::string url);
    std::shared_ptr<State> _state;
};

}  // namespace engine
