// The one libcurl multi handle of the process and the transfers it drives. Internal to
// engine/net: HttpClient and WebRequest build transfers, the frame loop pumps them.
//
// Rules it keeps:
// - No thread of ours: curl works only inside Pump() and Wait(), both on the main thread.
// - curl's own callbacks only collect bytes, headers and progress. A finished transfer's
//   completion runs after curl returned, from Pump(); a completion that completes a task has its
//   continuations posted to the dispatcher, never run inside curl.
// - Every transfer keeps TLS peer and host verification on, speaks http and https only (a
//   redirect to another scheme fails), and never goes through a proxy for loopback. A GET or HEAD
//   follows at most 10 redirects; any other method follows none, its answer is the redirect.
// - The process-state reset drops every transfer without completing it (its task ends canceled)
//   and the multi handle with them.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using CURL = void;
using CURLM = void;
struct curl_slist;

namespace engine::detail {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// How a transfer ended, as the layer sees it.
enum class TransferOutcome { Completed, TransportFailed, WriteFailed };

struct TransferDone {
    TransferOutcome outcome = TransferOutcome::Completed;
    int status = 0;
    std::string reasonPhrase;
    std::string version;
    HeaderPairs headers;
    std::string body;
    std::string errorText;  // curl's description of a transport failure
    std::uint64_t receivedBytes = 0;
    std::uint64_t expectedBytes = 0;
};

class Transfer {
  public:
    using Completion = std::function<void(TransferDone&)>;

    Transfer();
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // The settings every transfer shares; `timeout` of zero or less means none.
    void Configure(const std::string& url, std::chrono::milliseconds timeout);
    void SetMethod(const std::string& method);  // "GET", "HEAD", "POST", "PUT", "DELETE"
    void SetBody(std::string body);
    // Added in order; a header named again is sent again, and one with an empty value is sent
    // empty. `suppressed` names headers curl would add by itself that must not go out.
    void SetHeaders(const HeaderPairs& headers, const std::vector<std::string>& suppressed = {});
    // The body goes to this file instead of memory once the status is below 400. The file is
    // created owner-only (0600) on the first byte (or at the end for an empty body).
    void SetBodyFile(std::string path);
    // Ends the transfer once it has moved fewer than `bytesPerSecond` for `seconds` in a row.
    void SetLowSpeedLimit(long bytesPerSecond, long seconds);
    // Ends the transfer (TransportFailed) once the body announces or passes `bytes`.
    void SetMaxBodyBytes(std::uint64_t bytes);

    void OnDone(Completion completion) { _completion = std::move(completion); }

    // Bytes received so far and the announced total (0 when unknown).
    std::uint64_t receivedBytes() const { return _received; }
    std::uint64_t expectedBytes() const { return _expected; }

    CURL* easy() const { return _easy.get(); }

  private:
    friend class TransferPump;
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static int OnProgress(void* self, long long total, long long now, long long, long long);

    void Finish(int curlCode);
    bool OpenBodyFile();

    struct CloseFile {
        void operator()(std::FILE* file) const;
    };
    struct FreeHeaders {
        void operator()(curl_slist* list) const;
    };
    struct CleanupEasy {
        void operator()(CURL* easy) const;
    };

    std::unique_ptr<CURL, CleanupEasy> _easy;
    std::unique_ptr<curl_slist, FreeHeaders> _headerList;
    std::string _body;
    std::string _url;
    std::string _bodyPath;
    std::unique_ptr<std::FILE, CloseFile> _file;
    bool _fileFailed = false;
    std::uint64_t _maxBody = 0;  // 0: no bound
    bool _tooLong = false;
    std::string _errorBuffer;
    TransferDone _done;
    std::uint64_t _received = 0;
    std::uint64_t _expected = 0;
    Completion _completion;
};

class TransferPump {
  public:
    // Created on first use; hooks itself into the frame loop and the process-state reset.
    static TransferPump& Get();
    // Whether one exists (the reset drops it), without creating it.
    static bool Exists();

    ~TransferPump();
    TransferPump(const TransferPump&) = delete;
    TransferPump& operator=(const TransferPump&) = delete;

    // Starts a transfer; its completion runs from a later Pump(). Returns an id for Cancel().
    std::uint64_t Start(std::unique_ptr<Transfer> transfer);
    // Drops a running transfer without running its completion. False when it already finished.
    bool Cancel(std::uint64_t id);
    const Transfer* Find(std::uint64_t id) const;

    // Lets curl move every transfer on, then runs the completions of those that finished.
    void Pump();
    // Blocks up to `maxSeconds` until a transfer has something to do; returns at once when none runs.
    void Wait(double maxSeconds);
    std::size_t RunningCount() const { return _running.size(); }

  private:
    TransferPump();
    struct Entry {
        std::uint64_t id;
        std::unique_ptr<Transfer> transfer;
    };

    struct CleanupMulti {
        void operator()(CURLM* multi) const;
    };
    std::unique_ptr<CURLM, CleanupMulti> _multi;
    std::vector<Entry> _running;
    bool _pumping = false;
};

}  // namespace engine::detail
