/*
 * Holds the tokens in a map and mirrors that map in an encrypted file. The constructor runs Load,
 * which reads the file and the key, decrypts with Open and rebuilds the map with Parse; a failure
 * at any step leaves the map empty. A change runs the other way: it edits a copy of the map,
 * Persist serializes, seals and writes the copy, and only then does the copy replace the map, so a
 * failed write leaves memory as it was. A sealed file is the header, the nonce, the cipher text
 * and the tag, in that order.
 */
#include "engine/storage/token_store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/storage/data_folder.h"

namespace engine {
namespace {

constexpr std::size_t KeySize = 32;
// Equals OpenSSL's default nonce length for GCM; another size would need an extra control call in
// both Seal and Open.
constexpr std::size_t NonceSize = 12;
constexpr std::size_t TagSize = 16;
// The header is authenticated too, so a file of another format or version never decrypts.
constexpr std::array<std::uint8_t, 8> Magic = {'L', 'A', 'B', 'T', 'O', 'K', '0', '1'};

using Bytes = std::vector<std::uint8_t>;
using Key = std::array<std::uint8_t, KeySize>;

// Wipes secret bytes when they go out of scope.
template <class Buffer>
class Wipe {
  public:
    explicit Wipe(Buffer& buffer) : _buffer(buffer) {}
    // A plain memset on memory about to be released may be optimized away; OPENSSL_cleanse is not.
    // The guard holds a reference, so it must be declared after its buffer, which makes it run
    // while the buffer still exists.
    ~Wipe() { OPENSSL_cleanse(_buffer.data(), _buffer.size()); }
    Wipe(const Wipe&) = delete;
    Wipe& operator=(const Wipe&) = delete;

  private:
    Buffer& _buffer;
};

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

std::optional<Bytes> Seal(const Key& key, const Bytes& plain) {
    Bytes out(Magic.begin(), Magic.end());
    // GCM does not pad, so the cipher text is as long as the plain text: 20 bytes of plain text
    // give 8 + 12 + 20 + 16 = 56. The pointers below are taken after this resize, which may move
    // the buffer.
    out.resize(Magic.size() + NonceSize + plain.size() + TagSize);
    std::uint8_t* nonce = out.data() + Magic.size();
    std::uint8_t* cipher = nonce + NonceSize;
    // Drawn anew for each call, because GCM loses its protection when a nonce repeats under one
    // key.
    if (RAND_bytes(nonce, NonceSize) != 1) return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // The order is fixed: the update with a null output feeds the header in as authenticated data,
    // the next one encrypts, and the tag can be fetched only after the final call.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &length, Magic.data(), Magic.size()) != 1 ||
        EVP_EncryptUpdate(context.get(), cipher, &length, plain.data(), static_cast<int>(plain.size())) !=
            1 ||
        EVP_EncryptFinal_ex(context.get(), cipher + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, cipher + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<Bytes> Open(const Key& key, const Bytes& sealed) {
    // The least size is 8 + 12 + 16 = 36 bytes, which holds an empty cipher text. Checking it
    // first keeps the comparison inside the buffer and the subtraction for cipherSize from
    // wrapping.
    if (sealed.size() < Magic.size() + NonceSize + TagSize ||
        !std::equal(Magic.begin(), Magic.end(), sealed.begin()))
        return std::nullopt;
    const std::uint8_t* nonce = sealed.data() + Magic.size();
    const std::uint8_t* cipher = nonce + NonceSize;
    std::size_t cipherSize = sealed.size() - Magic.size() - NonceSize - TagSize;
    // Copied because the control call takes a non-const pointer and `sealed` is const.
    Bytes tag(cipher + cipherSize, cipher + cipherSize + TagSize);
    Bytes plain(cipherSize);
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &length, Magic.data(), Magic.size()) != 1 ||
        EVP_DecryptUpdate(context.get(), plain.data(), &length, cipher, static_cast<int>(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), plain.data() + length, &finalLength) != 1) {
        // The tag is compared only in the final call, so until then `plain` holds unverified
        // bytes; they are wiped and not returned.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

// Writes the length as four bytes, lowest first, then the text: "abc" becomes 03 00 00 00 61 62
// 63. With a length in front, a text may contain any byte.
void PutText(Bytes& out, std::string_view text) {
    auto size = static_cast<std::uint32_t>(text.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
    out.insert(out.end(), text.begin(), text.end());
}

std::optional<std::string> TakeText(const Bytes& in, std::size_t& at) {
    // `at` never passes the end, so this subtraction cannot wrap. Comparing with the bytes left,
    // here and below, also avoids an overflowing `at + size`.
    if (in.size() - at < 4) return std::nullopt;
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    at += 4;
    if (in.size() - at < size) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(in.data() + at), size);
    at += size;
    return text;
}

Bytes Serialize(const std::map<std::string, std::string>& values) {
    Bytes out;
    for (const auto& [key, value] : values) {
        PutText(out, key);
        PutText(out, value);
    }
    return out;
}

std::optional<std::map<std::string, std::string>> Parse(const Bytes& plain) {
    std::map<std::string, std::string> values;
    std::size_t at = 0;
    while (at < plain.size()) {
        auto key = TakeText(plain, at);
        // A key without its value fails the whole parse, so a half-read map is never returned.
        auto value = key ? TakeText(plain, at) : std::nullopt;
        if (!value) return std::nullopt;
        // Other names are dropped, which keeps the map to the keys CheckKey accepts.
        if (TokenStore::IsTokenKey(*key)) values[*key] = std::move(*value);
    }
    return values;
}

// Gives nothing for both a missing file and one of the wrong size, but logs only the latter. The
// guard wipes the read buffer; the returned copy is the caller's to wipe.
std::optional<Key> ReadKey(const std::filesystem::path& path) {
    auto bytes = storage_detail::ReadFile(path);
    if (!bytes) return std::nullopt;
    Wipe wipe(*bytes);
    if (bytes->size() != KeySize) {
        Log::Warning("TokenStore: the installation key file is damaged");
        return std::nullopt;
    }
    Key key;
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

// The installation key, made on first use. Two processes making it at once agree on one: the
// first file to appear wins and the other reads it.
std::optional<Key> ReadOrCreateKey(const std::filesystem::path& folder) {
    auto path = folder / TokenStore::KeyFileName;
    // An existing key must be reused, as tokens sealed with it would not open under a new one.
    if (auto key = ReadKey(path)) return key;
    Key key;
    if (RAND_bytes(key.data(), KeySize) != 1) {
        Log::Error("TokenStore: no random bytes for the installation key");
        return std::nullopt;
    }
    // The returned optional is built before the locals are destroyed, so the wipe clears this copy
    // and not the result.
    Wipe wipe(key);
    bool damaged = std::filesystem::exists(path);
    if (storage_detail::WriteFileAtomically(path, key, 0600, !damaged)) return key;
    // The write did not go through, as when another process placed its key first, so the key now
    // on disk is the one to use.
    return ReadKey(path);
}

std::unique_ptr<TokenStore>& DefaultStore() {
    static std::unique_ptr<TokenStore>* store = [] {
        static std::unique_ptr<TokenStore> s;
        // Dropping the store drops the tokens in memory too; the next Default() call loads them
        // from the file again.
        AddProcessStateReset("engine.storage.token_store", [] { s.reset(); });
        return &s;
    }();
    return *store;
}

}  // namespace

TokenStore::TokenStore(std::filesystem::path folder) : _folder(std::move(folder)) {
    Load();
}

TokenStore::~TokenStore() = default;

TokenStore& TokenStore::Default() {
    auto& store = DefaultStore();
    if (!store) {
        store = std::make_unique<TokenStore>(DataFolder::Default().Root());
        storage_detail::MarkDefaultStoresOpen();
    }
    return *store;
}

bool TokenStore::IsTokenKey(std::string_view key) {
    return key == AccessToken || key == RefreshToken;
}

// The methods that take a key pass it through here, so a wrong name throws instead of giving a
// default. It returns a string because the map is searched by std::string.
std::string TokenStore::CheckKey(std::string_view key) {
    if (!IsTokenKey(key))
        throw std::invalid_argument("TokenStore keeps only \"AccessToken\" and \"RefreshToken\", not \"" +
                                    std::string(key) + "\"");
    return std::string(key);
}

void TokenStore::Load() {
    auto sealed = storage_detail::ReadFile(_folder / FileName);
    // No file simply means that no tokens are stored, so unlike the failures below this gives no
    // warning.
    if (!sealed) return;
    auto key = ReadKey(_folder / KeyFileName);
    if (!key) {
        Log::Warning("TokenStore: the stored tokens cannot be read without the installation key; signed out");
        return;
    }
    Wipe wipeKey(*key);
    auto plain = Open(*key, *sealed);
    if (!plain) {
        Log::Warning("TokenStore: the stored tokens failed their integrity check; signed out");
        return;
    }
    Wipe wipePlain(*plain);
    auto values = Parse(*plain);
    if (!values) {
        Log::Warning("TokenStore: the stored tokens are malformed; signed out");
        return;
    }
    _values = std::move(*values);
}

// Works on the map it is given and leaves _values alone; the callers replace that once this
// returns true.
bool TokenStore::Persist(const std::map<std::string, std::string>& values) {
    if (!DataFolder(_folder).EnsureExists()) return false;
    // No tokens means no file. Removing a file that is not there sets no error, so this also
    // succeeds when nothing was stored.
    if (values.empty()) {
        std::error_code error;
        std::filesystem::remove(_folder / FileName, error);
        if (error) Log::Error("TokenStore: cannot remove the token file: " + error.message());
        return !error;
    }
    auto key = ReadOrCreateKey(_folder);
    if (!key) return false;
    Wipe wipeKey(*key);
    Bytes plain = Serialize(values);
    Wipe wipePlain(plain);
    auto sealed = Seal(*key, plain);
    if (!sealed) {
        Log::Error("TokenStore: cannot encrypt the tokens");
        return false;
    }
    if (!storage_detail::WriteFileAtomically(_folder / FileName, *sealed, 0600)) {
        Log::Error("TokenStore: cannot write the token file");
        return false;
    }
    return true;
}

std::string TokenStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto found = _values.find(CheckKey(key));
    return found != _values.end() ? found->second : std::string(defaultValue);
}

bool TokenStore::SetString(std::string_view key, std::string_view value) {
    auto values = _values;
    values[CheckKey(key)] = std::string(value);
    if (!Persist(values)) return false;
    _values = std::move(values);
    return true;
}

bool TokenStore::HasKey(std::string_view key) const {
    return _values.count(CheckKey(key)) != 0;
}

bool TokenStore::DeleteKey(std::string_view key) {
    auto name = CheckKey(key);
    // Succeeds without touching the disk, so no installation key is made just to delete nothing.
    if (_values.count(name) == 0) return true;
    auto values = _values;
    values.erase(name);
    if (!Persist(values)) return false;
    _values = std::move(values);
    return true;
}

bool TokenStore::DeleteAll() {
    // Runs even when the map is empty, which also removes a token file that Load could not read.
    if (!Persist({})) return false;
    _values.clear();
    return true;
}

}  // namespace engine
