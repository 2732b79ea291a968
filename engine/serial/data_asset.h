// Data assets: shared objects loaded once per path (objective ids, quest data, event channels,
// configuration such as "HttpClientRequestContainer").
//
// Rules it keeps:
// - Identity is the object: every reference to one path, from any document or code, is the same
//   object for the life of the process, mutable state included (see AssetDatabase).
// - A data-asset type derives from DataAsset, lists its fields with a static Describe like any model,
//   and is registered with TypeRegistry::RegisterAsset.
// - In a document or a model, a std::shared_ptr<A> member of a data-asset type A is a reference written
//   as the asset's path ("quests/Quest1"); null stays null.
#pragma once

#include <memory>
#include <string>
#include <typeindex>

#include "engine/serial/json_model.h"

namespace engine {

class DataAsset {
  public:
    DataAsset() = default;
    virtual ~DataAsset() = default;
    DataAsset(const DataAsset&) = delete;
    DataAsset& operator=(const DataAsset&) = delete;

    using SharedAssetMarker = void;

    // The asset name log lines show: the last segment of its path.
    const std::string& name() const { return _name; }
    // Empty for an asset built in code and never added to the database.
    const std::string& path() const { return _path; }

  private:
    friend class AssetDatabase;
    std::string _name;
    std::string _path;
};

// A built-in text resource, kept exactly as stored ("typeFilters").
class TextAsset : public DataAsset {
  public:
    std::string text;

    static void Describe(Fields<TextAsset>& f) { f.Field("text", &TextAsset::text); }
};

template <class A>
concept DataAssetType = SharedAssetType<A> && std::derived_from<A, DataAsset>;

namespace json_detail {
[[noreturn]] void ThrowWrongAssetType(const std::string& path, const DataAsset& asset,
                                      std::type_index expected);
}

template <DataAssetType A>
struct JsonCodec<std::shared_ptr<A>> {
    static void Read(const Json& j, std::shared_ptr<A>& v, JsonReadContext& context) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) json_detail::ThrowMismatch("an asset path", j);
        const auto& path = j.template get_ref<const std::string&>();
        std::shared_ptr<DataAsset> asset = context.LoadAsset(path, std::is_same_v<A, TextAsset>);
        auto typed = std::dynamic_pointer_cast<A>(asset);
        if (!typed) json_detail::ThrowWrongAssetType(path, *asset, typeid(A));
        v = std::move(typed);
    }
    static void Write(const std::shared_ptr<A>& v, Json& out) {
        if (!v) {
            out = nullptr;
            return;
        }
        out = v->path();
    }
};

}  // namespace engine
