/*
 * Keeps each entry as one file in a data folder and checks the key before the folder is touched.
 * The disk work is done during the call itself, so the task from Get is already finished when it
 * is returned.
 */
#include "infrastructure/cache/cache_service.h"

#include <exception>

namespace lab {
namespace {

void CheckKey(std::string_view key) {
    if (!engine::IsPlainFileName(key))
        throw CacheKeyError(
            "a cache key must be a plain file name (not empty, \".\" or \"..\", and without "
            "'/', '\\\\' or NUL)");
}

}  // namespace

CacheServiceImp::CacheServiceImp()
    : CacheServiceImp(engine::DataFolder(engine::DataFolder::Default().Root() / kFolderName)) {}

// The address is built from _folder and not from the parameter, which has been moved from by then;
// _folder must therefore stay declared before _cacheAddress.
CacheServiceImp::CacheServiceImp(engine::DataFolder folder)
    : _folder(std::move(folder)), _cacheAddress(_folder.Root().string() + "/") {}

bool CacheServiceImp::IsExist(std::string_view key) {
    CheckKey(key);
    return _folder.Exists(key);
}

engine::Task<std::vector<std::uint8_t>> CacheServiceImp::Get(std::string_view key) {
    using Result = engine::Task<std::vector<std::uint8_t>>;
    // The key check is inside the try as well, so a refused key reaches the caller through the
    // task like a failed read.
    try {
        CheckKey(key);
        std::optional<std::vector<std::uint8_t>> bytes = _folder.ReadAllBytes(key);
        if (!bytes) throw std::runtime_error("cache entry \"" + std::string(key) + "\" cannot be read");
        return Result::FromResult(std::move(*bytes));
    } catch (...) {
        return Result::FromException(std::current_exception());
    }
}

void CacheServiceImp::Set(std::string_view key, std::span<const std::uint8_t> value) {
    CheckKey(key);
    if (!_folder.WriteAllBytes(key, value))
        throw std::runtime_error("cache entry \"" + std::string(key) + "\" cannot be written");
}

void CacheServiceImp::Remove(std::string_view key) {
    CheckKey(key);
    _folder.Delete(key);
}

}  // namespace lab
