/*
 * Runs HTTP transfers on one libcurl multi handle, without a thread of its own. A Transfer is set
 * up first: Configure, then SetMethod, then SetBody, because the later calls override options the
 * earlier ones set. Start hands it to the pump. Pump lets curl call OnHeader, OnBody and
 * OnProgress, which gather into the Transfer; Finish then turns that state into the result its
 * completion receives. Cancel and the process-state reset drop a running transfer without calling
 * its completion.
 */
#include "engine/net/transfer_pump.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "engine/core/contain.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"

namespace engine::detail {

namespace {

// Header lines arrive with their line ending, so " text/html\r\n" becomes "text/html". Text of
// nothing but blanks gives an empty string.
std::string Trim(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

// If the lambda throws, the static stays uninitialised and the next call tries again.
void EnsureCurlGlobal() {
    // Once per process and never undone: curl_global_cleanup is not safe while any handle lives.
    static const bool initialised = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl cannot start");
        return true;
    }();
    (void)initialised;
}

// Loopback never goes through a proxy; hosts the environment exempts stay exempt.
std::string NoProxyList() {
    std::string list = "127.0.0.1,localhost,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            list += ',';
            list += value;
            break;
        }
    }
    return list;
}

// Turns a refused option into an exception, for the settings a transfer must not run without.
void Check(CURLcode code, const char* what) {
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("libcurl refused ") + what + ": " + curl_easy_strerror(code));
}

// Returns the slot itself, so Get can fill it, the reset can empty it and the frame hooks can test
// it. An empty slot means no pump exists.
std::unique_ptr<TransferPump>& Instance() {
    static std::unique_ptr<TransferPump> instance;
    return instance;
}

// The hooks only reach the pump through Instance(), so a hook that outlives a reset is harmless.
void RegisterFrameHooks() {
    Runtime::AddStageHook(FrameStage::Async, "engine.net.transfers", [](float) {
        if (auto& pump = Instance()) pump->Pump();
    });
    Runtime::AddIdleWaiter([](double maxSeconds) {
        if (auto& pump = Instance()) pump->Wait(maxSeconds);
    });
}

}  // namespace

// ---- Transfer ----

void Transfer::CloseFile::operator()(std::FILE* file) const {
    std::fclose(file);
}
void Transfer::FreeHeaders::operator()(curl_slist* list) const {
    curl_slist_free_all(list);
}
void Transfer::CleanupEasy::operator()(CURL* easy) const {
    curl_easy_cleanup(easy);
}

// Throws rather than leave an object without an easy handle, so the other methods use _easy
// unchecked. The error buffer gets its full size now because curl writes straight into it.
Transfer::Transfer() {
    EnsureCurlGlobal();
    _easy.reset(curl_easy_init());
    if (!_easy) throw std::runtime_error("libcurl cannot make a transfer");
    _errorBuffer.assign(CURL_ERROR_SIZE, '\0');
}

Transfer::~Transfer() = default;

// Curl keeps `this` as the argument of the callbacks, so the object must stay at one address while
// curl holds the handle. Copying is deleted, and the pump stores a pointer, so growth of its
// vector moves no Transfer.
void Transfer::Configure(const std::string& url, std::chrono::milliseconds timeout) {
    CURL* easy = _easy.get();
    _url = url;
    Check(curl_easy_setopt(easy, CURLOPT_URL, _url.c_str()), "the URL");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, _errorBuffer.data());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Checked because a refusal would leave curl's wider default set of protocols in force.
    Check(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"), "the protocols");
    Check(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"), "the redirect protocols");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Verification is curl's default already; set here so no other code path can loosen it.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string noProxy = NoProxyList();
    // Curl copies this string, so the local may go out of scope afterwards.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // One value bounds both the connect phase and the whole transfer. Zero or less sets neither
    // option, which leaves curl's own defaults.
    if (timeout.count() > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // Progress reporting is off by default; without this line curl would never call OnProgress.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
}

// Has to follow Configure, which turns redirects on for every method; called earlier, its
// switch-off for a POST or PUT would be overwritten.
void Transfer::SetMethod(const std::string& method) {
    CURL* easy = _easy.get();
    // Only a GET or a HEAD follows a redirect: a 307 or 308 would send anything else, body and all
    // (a phone number and a one-time code), on to wherever the answer points.
    if (method != "GET" && method != "HEAD") curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
        // A POST without a body still says Content-Length: 0.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
}

// Curl does not copy POSTFIELDS, so the bytes live in _body for as long as the transfer does. The
// explicit size lets a body contain zero bytes. For a POST this must follow SetMethod, which sets
// an empty body.
void Transfer::SetBody(std::string body) {
    _body = std::move(body);
    CURL* easy = _easy.get();
    // POSTFIELDS with a custom request sends the body under that method (PUT, DELETE).
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(_body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, _body.data());
}

void Transfer::SetHeaders(const HeaderPairs& headers, const std::vector<std::string>& suppressed) {
    curl_slist* list = nullptr;
    auto append = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (next == nullptr) {
            // A failed append leaves the old list intact and still ours, so it is freed before the
            // throw.
            curl_slist_free_all(list);
            throw std::bad_alloc();
        }
        list = next;
    };
    // curl's forms: "Name: value" sends, "Name;" sends an empty value, "Name:" removes its own.
    for (const auto& [name, value] : headers) append(value.empty() ? name + ";" : name + ": " + value);
    for (const auto& name : suppressed) append(name + ":");
    // Curl keeps only the pointer to the list, so the Transfer owns it. With no headers at all the
    // list is null, which clears any set before.
    _headerList.reset(list);
    curl_easy_setopt(_easy.get(), CURLOPT_HTTPHEADER, list);
}

void Transfer::SetBodyFile(std::string path) {
    _bodyPath = std::move(path);
}

void Transfer::SetLowSpeedLimit(long bytesPerSecond, long seconds) {
    curl_easy_setopt(_easy.get(), CURLOPT_LOW_SPEED_LIMIT, bytesPerSecond);
    curl_easy_setopt(_easy.get(), CURLOPT_LOW_SPEED_TIME, seconds);
}

void Transfer::SetMaxBodyBytes(std::uint64_t bytes) {
    _maxBody = bytes;
}

// Curl passes one header line per call and treats any return other than the full byte count as an
// error. "HTTP/1.1 404 Not Found" gives version "1.1" and reason "Not Found"; a status line
// without a reason leaves it empty.
std::size_t Transfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    std::string_view line(data, size * count);
    if (line.substr(0, 5) == "HTTP/") {
        // A new status line: a redirect or an interim answer came before; only the last counts.
        transfer._done.headers.clear();
        std::string_view rest = line.substr(5);
        auto space = rest.find(' ');
        transfer._done.version = Trim(rest.substr(0, space));
        transfer._done.reasonPhrase.clear();
        if (space != std::string_view::npos) {
            std::string_view afterCode = rest.substr(space + 1);
            auto reasonStart = afterCode.find(' ');
            if (reasonStart != std::string_view::npos)
                transfer._done.reasonPhrase = Trim(afterCode.substr(reasonStart + 1));
        }
        return size * count;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
        transfer._done.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    return size * count;
}

// Opens the file on the first call and reports success on later ones. A failure is remembered in
// _fileFailed, so it is not retried and Finish can name the cause.
bool Transfer::OpenBodyFile() {
    if (_file) return true;
    if (_fileFailed) return false;
    // Owner-only from the start: downloads land in the app's private data folder.
    const int fd = ::open(_bodyPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        _file.reset(::fdopen(fd, "wb"));
        // fdopen takes over the descriptor only when it succeeds; otherwise it is still ours to
        // close.
        if (!_file) ::close(fd);
    }
    if (!_file) _fileFailed = true;
    return static_cast<bool>(_file);
}

std::size_t Transfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    std::size_t bytes = size * count;
    transfer._received += bytes;
    // Checked before the bytes are stored. With a limit of 10, chunks of 6 and 4 pass, and one
    // more byte ends the transfer.
    if (transfer._maxBody > 0 && transfer._received > transfer._maxBody) {
        transfer._tooLong = true;
        return 0;  // curl ends the transfer with a write error
    }
    if (!transfer._bodyPath.empty()) {
        long status = 0;
        curl_easy_getinfo(transfer._easy.get(), CURLINFO_RESPONSE_CODE, &status);
        // An error answer (400 and up) goes to memory even when a file was asked for, so its text
        // reaches the completion and the file is not opened for it.
        if (status < 400) {
            if (!transfer.OpenBodyFile()) return 0;  // curl ends the transfer with a write error
            if (std::fwrite(data, 1, bytes, transfer._file.get()) != bytes) {
                transfer._fileFailed = true;
                return 0;
            }
            return bytes;
        }
    }
    transfer._done.body.append(data, bytes);
    return bytes;
}

int Transfer::OnProgress(void* self, long long total, long long, long long, long long) {
    auto& transfer = *static_cast<Transfer*>(self);
    // Only the announced size: the body callback counts what actually arrived.
    if (total > 0) transfer._expected = static_cast<std::uint64_t>(total);
    // Stops an answer whose announced size is over the limit without waiting for that many bytes
    // to arrive.
    if (transfer._maxBody > 0 && transfer._expected > transfer._maxBody) {
        transfer._tooLong = true;
        return 1;  // curl ends the transfer as aborted
    }
    return 0;
}

// Called by Pump once curl reports the end. An HTTP error status still counts as Completed; the
// other outcomes mean the transfer or the file failed.
void Transfer::Finish(int curlCode) {
    long status = 0;
    curl_easy_getinfo(_easy.get(), CURLINFO_RESPONSE_CODE, &status);
    _done.status = static_cast<int>(status);
    _done.receivedBytes = _received;
    _done.expectedBytes = _expected;
    auto code = static_cast<CURLcode>(curlCode);
    if (code == CURLE_OK) {
        _done.outcome = TransferOutcome::Completed;
        if (!_bodyPath.empty() && status < 400) {
            // An empty body still leaves the file behind; a failed close means lost bytes.
            bool written = OpenBodyFile();
            // Buffered bytes may reach the disk only at fclose, so its result decides success.
            // release() keeps the deleter from closing the file a second time.
            if (written) written = std::fclose(_file.release()) == 0;
            if (!written) {
                _done.outcome = TransferOutcome::WriteFailed;
                _done.errorText = "Failed writing received data to disk: " + _bodyPath;
            }
        }
        return;
    }
    _file.reset();
    // Tested before the write error, because a body over the limit also ends with
    // CURLE_WRITE_ERROR when OnBody returns 0.
    if (_tooLong) {
        _done.outcome = TransferOutcome::TransportFailed;
        _done.errorText = "the answer is longer than the " + std::to_string(_maxBody) + " bytes expected";
        return;
    }
    if (code == CURLE_WRITE_ERROR && _fileFailed) {
        _done.outcome = TransferOutcome::WriteFailed;
        _done.errorText = "Failed writing received data to disk: " + _bodyPath;
        return;
    }
    _done.outcome = TransferOutcome::TransportFailed;
    _done.errorText = _errorBuffer.c_str();
    // Curl does not fill the buffer for every failure; the generic text for the code stands in.
    if (_done.errorText.empty()) _done.errorText = curl_easy_strerror(code);
}

// ---- TransferPump ----

void TransferPump::CleanupMulti::operator()(CURLM* multi) const {
    curl_multi_cleanup(multi);
}

// The reset and frame hooks are registered whenever a pump is created, including the first use
// after a reset. A reset destroys the pump, so a reference kept across one dangles.
TransferPump& TransferPump::Get() {
    auto& instance = Instance();
    if (!instance) {
        instance.reset(new TransferPump());
        AddProcessStateReset("engine.net.transfers", [] { Instance().reset(); });
        RegisterFrameHooks();
    }
    return *instance;
}

bool TransferPump::Exists() {
    return Instance() != nullptr;
}

TransferPump::TransferPump() {
    EnsureCurlGlobal();
    _multi.reset(curl_multi_init());
    if (!_multi) throw std::runtime_error("libcurl cannot make a multi handle");
}

TransferPump::~TransferPump() {
    // Easy handles leave the multi handle before clear() frees them; the multi handle itself goes
    // last, as a member.
    for (auto& entry : _running) curl_multi_remove_handle(_multi.get(), entry.transfer->easy());
    _running.clear();
}

// Only queues the transfer; data moves in a later Pump. If curl refuses it, the throw destroys the
// transfer and no id is used up.
std::uint64_t TransferPump::Start(std::unique_ptr<Transfer> transfer) {
    if (curl_multi_add_handle(_multi.get(), transfer->easy()) != CURLM_OK)
        throw std::runtime_error("libcurl refused a transfer");
    // Ids stay unique across resets, so a stale id held by a web request never names a new transfer.
    static std::uint64_t nextId = 0;
    // The first id is 1, so 0 never names a transfer.
    std::uint64_t id = ++nextId;
    _running.push_back(Entry{id, std::move(transfer)});
    return id;
}

// A transfer that Pump has already taken out of _running is not found, so its completion still
// runs even if another completion in the same round tries to cancel it.
bool TransferPump::Cancel(std::uint64_t id) {
    auto found = std::find_if(_running.begin(), _running.end(), [&](const Entry& e) { return e.id == id; });
    if (found == _running.end()) return false;
    curl_multi_remove_handle(_multi.get(), found->transfer->easy());
    _running.erase(found);
    return true;
}

const Transfer* TransferPump::Find(std::uint64_t id) const {
    auto found = std::find_if(_running.begin(), _running.end(), [&](const Entry& e) { return e.id == id; });
    return found == _running.end() ? nullptr : found->transfer.get();
}

void TransferPump::Pump() {
    // The flag stops a nested call from entering curl while it is already at work.
    if (_pumping || _running.empty()) return;
    _pumping = true;
    int stillRunning = 0;
    curl_multi_perform(_multi.get(), &stillRunning);
    std::vector<std::unique_ptr<Transfer>> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi.get(), &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Both fields are copied out first, since removing the handle makes the message invalid.
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        auto found = std::find_if(_running.begin(), _running.end(),
                                  [&](const Entry& e) { return e.transfer->easy() == easy; });
        if (found == _running.end()) continue;
        curl_multi_remove_handle(_multi.get(), easy);
        found->transfer->Finish(result);
        // Moved out before the erase, which would otherwise destroy the transfer ahead of its
        // completion.
        finished.push_back(std::move(found->transfer));
        _running.erase(found);
    }
    _pumping = false;
    // Completions run once curl is out of the way; they may start or cancel other transfers.
    for (auto& transfer : finished) {
        if (!transfer->_completion) continue;
        Contain("http transfer completion", [&] { transfer->_completion(transfer->_done); });
    }
}

// Only waits for activity; the data itself is moved by the next Pump.
void TransferPump::Wait(double maxSeconds) {
    if (_running.empty() || maxSeconds <= 0) return;
    // Capped before the conversion so that a huge value cannot overflow the int: 500 seconds
    // becomes 60000 ms. A tiny wait such as 0.0004 seconds rounds down to 0 and is raised to 1 ms.
    int timeoutMs = static_cast<int>(std::min(maxSeconds, 60.0) * 1000.0);
    curl_multi_poll(_multi.get(), nullptr, 0, std::max(timeoutMs, 1), nullptr);
}

}  // namespace engine::detail
