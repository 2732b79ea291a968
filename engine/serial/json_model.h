// JSON mapping for the app's request and response models, and the field reader underneath scene,
// template and data-asset documents. One mapping, over nlohmann-json.
//
// A model lists its members once, one line each, in the order they are written:
//
//     struct CityResponse {
//         std::string name;
//         int population = 0;
//         static void Describe(engine::Fields<CityResponse>& f) {
//             f.Field("name", &CityResponse::name);
//             f.Field("population", &CityResponse::population);
//         }
//     };
//     auto city = engine::JsonModel::Parse<CityResponse>(body);
//
// An enumeration read by member name lists its members with a free function beside it:
//     void Describe(engine::EnumValues<UserGender>& e) { e.Value("Male", UserGender::Male); ... }
//
// Rules it keeps:
// - Every member has a wire name. A model without explicit wire names lists its members under their
//   declared names, spelled exactly as declared.
// - Reading matches a member's exact name first, then ignores ASCII case. An absent member keeps the
//   constructed default, and so does a JSON null, except that a member that can hold null
//   (std::optional, std::shared_ptr, raw Json) becomes null. Unknown members are ignored (documents,
//   which read through a strict context, reject them).
// - Scalars read leniently: an integer from a JSON integer, an integral float or integer text; a float
//   from a number or numeric text; a bool from true/false or "true"/"false"; text from text, numbers and
//   bools; an enumeration from an integer or a member name in any case.
// - A structural mismatch (an object where a list is expected) and a scalar that cannot be converted
//   throw JsonParseError naming the member path, e.g. "courses[2].color".
// - The writer writes members in declared order, enumerations as integers, null members as null;
//   JsonModel::Write gives compact UTF-8 text without escaping.
// - A member type with its own wire form specialises JsonCodec<V> (Read and Write).
// - Component types use the same Describe to list their operations (f.Operation, see binding.h).
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/serial/json_object_map.h"

namespace engine {

// Members keep their order, so a model written back reads in declared order.
using Json = nlohmann::basic_json<JsonObjectMap>;

// Bounds on JSON text from outside (answers, catalogues, bundles, stored copies), checked before any tree
// is built. Every walk over a parsed tree (reading, copying, masking, writing) may then recurse safely.
struct JsonLimits {
    static constexpr std::size_t kMaxBytes = std::size_t{8} << 20;
    static constexpr int kMaxDepth = 64;
};

class JsonParseError : public std::exception {
  public:
    explicit JsonParseError(std::string reason, std::string path = {});

    // Where in the body the fault is: members joined by '.', list positions as "[i]"; empty at the root.
    const std::string& path() const { return _path; }
    const std::string& reason() const { return _reason; }
    const char* what() const noexcept override { return _what.c_str(); }

    // Each enclosing level adds its own step on the way out.
    void PrependMember(std::string_view name);
    void PrependIndex(std::size_t index);

  private:
    void Rebuild();
    std::string _reason;
    std::string _path;
    std::string _what;
};

class CloneMap;
class DataAsset;
class BindingArgument;
struct ResolvedBinding;

// State of one read. Documents derive from it to resolve references; plain models use it as is.
class JsonReadContext {
  public:
    virtual ~JsonReadContext() = default;
    // Documents treat an unknown member as an authoring fault; server bodies may carry members we do not use.
    bool rejectUnknownMembers = false;

    // The asset at `path`, loaded once for the process (AssetDatabase). Throws JsonParseError when there is
    // no such asset or it cannot be loaded, so the error carries the path of the member that named it.
    // A text asset (`text`) is read as text, anything else as an asset document.
    virtual std::shared_ptr<DataAsset> LoadAsset(const std::string& path, bool text = false);
};

// One settable member of a type, type-erased so the type registry can hold fields of any type.
struct FieldInfo {
    std::string name;
    std::function<void(void* object, const Json& value, JsonReadContext& context)> read;
    // Reads `value` into a scratch value of the member's type, so a document is checked whole before any
    // object is built.
    std::function<void(const Json& value, JsonReadContext& context)> check;
    // Empty for members without a wire form of their own (object references).
    std::function<void(const void* object, Json& out)> write;
    // Makes a copied member its own after Instantiate: references into the copied subtree are pointed at
    // the copies and nested models are copied. Empty when there is nothing to do.
    std::function<void(void* object, const CloneMap& map)> remap;
    // Scene events only: replaces the member's document bindings (an instantiated copy gets its own).
    std::function<void(void* object, const std::vector<ResolvedBinding>& bindings)> rebind;
};

// What a scene event may pass to a bound operation.
enum class ArgumentKind { None, Bool, Int, Float, Text, Vector2, Object };

// How an operation's parameter type is read from a document and taken from a binding (binding.h).
template <class A>
struct OperationParameter;

// One operation a document may bind to a scene event: a member function taking nothing or one value.
struct OperationInfo {
    std::string name;
    ArgumentKind parameter = ArgumentKind::None;
    std::type_index parameterType{typeid(void)};
    // Reads a binding's constant argument; empty when the operation takes none.
    std::function<void(const Json& value, JsonReadContext& context, BindingArgument& out)> readArgument;
    std::function<void(void* target, const BindingArgument& argument)> call;
};

template <class V>
struct JsonCodec;

namespace json_detail {

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
// The member named `name`: exact match first, then ASCII case-insensitive; nullptr when absent.
const Json* FindMember(const Json& object, std::string_view name);
std::string_view KindName(const Json& value);
[[noreturn]] void ThrowMismatch(std::string_view expected, const Json& got);

bool ReadBool(const Json& value);
std::int64_t ReadSigned(const Json& value, std::int64_t min, std::int64_t max);
std::uint64_t ReadUnsigned(const Json& value, std::uint64_t max);
double ReadDouble(const Json& value);
std::string ReadText(const Json& value);
// A float written through its shortest decimal form, so 0.1f goes out as 0.1.
Json FloatToJson(float value);
// A deep copy made with an explicit stack instead of recursion.
Json Copy(const Json& value);
// Throws JsonParseError when `text` is longer than JsonLimits::kMaxBytes or nests deeper than
// JsonLimits::kMaxDepth; one pass, no allocation. The message gives sizes and positions, never the text.
void CheckBounds(std::string_view text);

// Runs a nested read, adding this level's step to the path of an error.
template <class F>
void AtMember(std::string_view name, F&& read) {
    try {
        read();
    } catch (JsonParseError& error) {
        error.PrependMember(name);
        throw;
    }
}

template <class F>
void AtIndex(std::size_t index, F&& read) {
    try {
        read();
    } catch (JsonParseError& error) {
        error.PrependIndex(index);
        throw;
    }
}

template <class V>
concept HasWrite = requires(const V& v, Json& out) {
    JsonCodec<V>::Write(v, out);
};

template <class V>
concept HasRemap = requires(V& v, const CloneMap& map) {
    JsonCodec<V>::Remap(v, map);
};

template <class V>
concept HasRebind = requires(V& v, const std::vector<ResolvedBinding>& bindings) {
    JsonCodec<V>::Rebind(v, bindings);
};

}  // namespace json_detail

// Collects what T's Describe lists: fields, and for components the operations a scene may bind.
template <class T>
class Fields {
  public:
    template <class M>
    Fields& Field(std::string_view name, M T::*member) {
        FieldInfo info;
        info.name = std::string(name);
        info.read = [member](void* object, const Json& value, JsonReadContext& context) {
            JsonCodec<M>::Read(value, static_cast<T*>(object)->*member, context);
        };
        info.check = [](const Json& value, JsonReadContext& context) {
            M scratch{};
            JsonCodec<M>::Read(value, scratch, context);
        };
        if constexpr (json_detail::HasWrite<M>) {
            info.write = [member](const void* object, Json& out) {
                JsonCodec<M>::Write(static_cast<const T*>(object)->*member, out);
            };
        }
        if constexpr (json_detail::HasRemap<M>) {
            info.remap = [member](void* object, const CloneMap& map) {
                JsonCodec<M>::Remap(static_cast<T*>(object)->*member, map);
            };
        }
        if constexpr (json_detail::HasRebind<M>) {
            info.rebind = [member](void* object, const std::vector<ResolvedBinding>& bindings) {
                JsonCodec<M>::Rebind(static_cast<T*>(object)->*member, bindings);
            };
        }
        _fields.push_back(std::move(info));
        return *this;
    }

    // An operation a scene event may bind. An overloaded member needs a static_cast to pick one.
    template <class R>
    Fields& Operation(std::string_view name, R (T::*method)()) {
        return AddOperation<void>(name, [method](T& t, const BindingArgument&) { (t.*method)(); });
    }
    template <class R>
    Fields& Operation(std::string_view name, R (T::*method)() const) {
        return AddOperation<void>(name, [method](T& t, const BindingArgument&) { (t.*method)(); });
    }
    template <class R, class A>
    Fields& Operation(std::string_view name, R (T::*method)(A)) {
        using P = OperationParameter<std::remove_cvref_t<A>>;
        return AddOperation<std::remove_cvref_t<A>>(
            name, [method](T& t, const BindingArgument& argument) { (t.*method)(P::Get(argument)); });
    }
    template <class R, class A>
    Fields& Operation(std::string_view name, R (T::*method)(A) const) {
        using P = OperationParameter<std::remove_cvref_t<A>>;
        return AddOperation<std::remove_cvref_t<A>>(
            name, [method](T& t, const BindingArgument& argument) { (t.*method)(P::Get(argument)); });
    }

    // The fields and operations of a described base class, at this point of the list.
    template <class B>
    requires std::derived_from<T, B> Fields& Base() {
        Fields<B> base;
        B::Describe(base);
        for (FieldInfo& inner : base.TakeFields()) _fields.push_back(Upcast<B>(std::move(inner)));
        for (OperationInfo& inner : base.TakeOperations()) {
            inner.call = [call = std::move(inner.call)](void* target, const BindingArgument& argument) {
                call(static_cast<B*>(static_cast<T*>(target)), argument);
            };
            _operations.push_back(std::move(inner));
        }
        return *this;
    }

    std::vector<FieldInfo> TakeFields() { return std::move(_fields); }
    std::vector<OperationInfo> TakeOperations() { return std::move(_operations); }

  private:
    template <class A, class F>
    Fields& AddOperation(std::string_view name, F call) {
        OperationInfo info;
        info.name = std::string(name);
        info.parameterType = typeid(A);
        if constexpr (!std::is_void_v<A>) {
            using P = OperationParameter<A>;
            info.parameter = P::kKind;
            info.readArgument = [](const Json& value, JsonReadContext& context, BindingArgument& out) {
                P::Read(value, context, out);
            };
        }
        info.call = [call = std::move(call)](void* target, const BindingArgument& argument) {
            call(*static_cast<T*>(target), argument);
        };
        _operations.push_back(std::move(info));
        return *this;
    }

    template <class B>
    static FieldInfo Upcast(FieldInfo inner) {
        // A base subobject need not sit at offset 0, so every pointer goes through a typed cast.
        auto base = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        auto constBase = [](const void* p) -> const void* {
            return static_cast<const B*>(static_cast<const T*>(p));
        };
        FieldInfo info;
        info.name = inner.name;
        info.read = [read = inner.read, base](void* o, const Json& v, JsonReadContext& c) {
            read(base(o), v, c);
        };
        info.check = inner.check;
        if (inner.write) {
            info.write = [write = inner.write, constBase](const void* o, Json& out) {
                write(constBase(o), out);
            };
        }
        if (inner.remap) {
            info.remap = [remap = inner.remap, base](void* o, const CloneMap& m) { remap(base(o), m); };
        }
        if (inner.rebind) {
            info.rebind = [rebind = inner.rebind, base](void* o, const std::vector<ResolvedBinding>& b) {
                rebind(base(o), b);
            };
        }
        return info;
    }

    std::vector<FieldInfo> _fields;
    std::vector<OperationInfo> _operations;
};

template <class T>
concept DescribedModel = std::is_class_v<T> && requires(Fields<T>& f) {
    T::Describe(f);
};

struct TypeDescription {
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
};

// What a described type's Describe lists, built once on first use. It depends only on code, so no reset
// is needed.
template <DescribedModel T>
const TypeDescription& DescriptionOf() {
    static const TypeDescription description = [] {
        Fields<T> f;
        T::Describe(f);
        return TypeDescription{f.TakeFields(), f.TakeOperations()};
    }();
    return description;
}

template <DescribedModel T>
const std::vector<FieldInfo>& FieldsOf() {
    return DescriptionOf<T>().fields;
}

// Member names of an enumeration, for reading by name.
template <class E>
class EnumValues {
  public:
    EnumValues& Value(std::string_view name, E value) {
        _values.emplace_back(std::string(name), value);
        return *this;
    }
    std::vector<std::pair<std::string, E>> Take() { return std::move(_values); }

  private:
    std::vector<std::pair<std::string, E>> _values;
};

template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires(EnumValues<E>& e) {
    Describe(e);
};

template <class E>
const std::vector<std::pair<std::string, E>>& EnumValuesOf() {
    static const std::vector<std::pair<std::string, E>> values = [] {
        EnumValues<E> e;
        if constexpr (DescribedEnum<E>) Describe(e);
        return e.Take();
    }();
    return values;
}

// ---- codecs ----

template <>
struct JsonCodec<bool> {
    static void Read(const Json& j, bool& v, JsonReadContext&) {
        if (!j.is_null()) v = json_detail::ReadBool(j);
    }
    static void Write(const bool& v, Json& out) { out = v; }
};

template <class V>
requires(std::is_integral_v<V> && !std::is_same_v<V, bool>) struct JsonCodec<V> {
    static void Read(const Json& j, V& v, JsonReadContext&) {
        if (j.is_null()) return;
        if constexpr (std::is_signed_v<V>) {
            v = static_cast<V>(
                json_detail::ReadSigned(j, std::numeric_limits<V>::min(), std::numeric_limits<V>::max()));
        } else {
            v = static_cast<V>(json_detail::ReadUnsigned(j, std::numeric_limits<V>::max()));
        }
    }
    static void Write(const V& v, Json& out) { out = v; }
};

template <>
struct JsonCodec<float> {
    static void Read(const Json& j, float& v, JsonReadContext&) {
        if (!j.is_null()) v = static_cast<float>(json_detail::ReadDouble(j));
    }
    static void Write(const float& v, Json& out) { out = json_detail::FloatToJson(v); }
};

template <>
struct JsonCodec<double> {
    static void Read(const Json& j, double& v, JsonReadContext&) {
        if (!j.is_null()) v = json_detail::ReadDouble(j);
    }
    static void Write(const double& v, Json& out) { out = v; }
};

template <>
struct JsonCodec<std::string> {
    static void Read(const Json& j, std::string& v, JsonReadContext&) {
        if (!j.is_null()) v = json_detail::ReadText(j);
    }
    static void Write(const std::string& v, Json& out) { out = v; }
};

// "Any JSON value": kept as read and written back unchanged. The copy does not recurse, so a value
// built in code deeper than any parsed one still copies.
template <>
struct JsonCodec<Json> {
    static void Read(const Json& j, Json& v, JsonReadContext&) { v = json_detail::Copy(j); }
    static void Write(const Json& v, Json& out) { out = json_detail::Copy(v); }
};

template <class E>
requires std::is_enum_v<E>
struct JsonCodec<E> {
    using Underlying = std::underlying_type_t<E>;

    static void Read(const Json& j, E& v, JsonReadContext& context) {
        if (j.is_null()) return;
        if (j.is_string()) {
            const auto& text = j.template get_ref<const std::string&>();
            for (const auto& [name, value] : EnumValuesOf<E>()) {
                if (json_detail::EqualsIgnoreAsciiCase(name, text)) {
                    v = value;
                    return;
                }
            }
            if (!LooksNumeric(text)) throw JsonParseError("unknown enumeration member");
        }
        Underlying number{};
        JsonCodec<Underlying>::Read(j, number, context);
        v = static_cast<E>(number);
    }
    static void Write(const E& v, Json& out) { out = static_cast<Underlying>(v); }

  private:
    static bool LooksNumeric(std::string_view text) {
        return !text.empty() && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'));
    }
};

template <class V>
struct JsonCodec<std::vector<V>> {
    static void Read(const Json& j, std::vector<V>& v, JsonReadContext& context) {
        if (j.is_null()) return;
        if (!j.is_array()) json_detail::ThrowMismatch("a list", j);
        std::vector<V> items;
        items.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            V item{};
            json_detail::AtIndex(i, [&] { JsonCodec<V>::Read(j[i], item, context); });
            items.push_back(std::move(item));
        }
        v = std::move(items);
    }
    static void Write(const std::vector<V>& v, Json& out) requires json_detail::HasWrite<V> {
        out = Json::array();
        for (const V& item : v) {
            Json element;
            JsonCodec<V>::Write(item, element);
            out.push_back(std::move(element));
        }
    }
    static void Remap(std::vector<V>& v, const CloneMap& map) requires json_detail::HasRemap<V> {
        for (V& item : v) JsonCodec<V>::Remap(item, map);
    }
};

template <class V>
struct JsonCodec<std::optional<V>> {
    static void Read(const Json& j, std::optional<V>& v, JsonReadContext& context) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        V value{};
        JsonCodec<V>::Read(j, value, context);
        v = std::move(value);
    }
    static void Write(const std::optional<V>& v, Json& out) requires json_detail::HasWrite<V> {
        if (!v) {
            out = nullptr;
            return;
        }
        JsonCodec<V>::Write(*v, out);
    }
    static void Remap(std::optional<V>& v, const CloneMap& map) requires json_detail::HasRemap<V> {
        if (v) JsonCodec<V>::Remap(*v, map);
    }
};

// Data assets carry this marker: they are referred to by path and shared, never read or copied by value
// (their codec sits in data_asset.h).
template <class V>
concept SharedAssetType = requires {
    typename V::SharedAssetMarker;
};

// A nested model that may be null. Reading always builds a fresh object, so a model shared elsewhere is
// never changed behind its holders' backs; an instantiated copy gets its own nested model.
template <class V>
requires(DescribedModel<V> && !SharedAssetType<V>) struct JsonCodec<std::shared_ptr<V>> {
    static void Read(const Json& j, std::shared_ptr<V>& v, JsonReadContext& context) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        auto value = std::make_shared<V>();
        JsonCodec<V>::Read(j, *value, context);
        v = std::move(value);
    }
    static void Write(const std::shared_ptr<V>& v, Json& out) {
        if (!v) {
            out = nullptr;
            return;
        }
        JsonCodec<V>::Write(*v, out);
    }
    // The copy still shares the original's nested model; it gets one of its own.
    static void Remap(std::shared_ptr<V>& v, const CloneMap& map) {
        if (!v) return;
        v = std::make_shared<V>(*v);
        JsonCodec<V>::Remap(*v, map);
    }
};

template <class V>
struct JsonCodec<std::map<std::string, V>> {
    static void Read(const Json& j, std::map<std::string, V>& v, JsonReadContext& context) {
        if (j.is_null()) return;
        if (!j.is_object()) json_detail::ThrowMismatch("an object", j);
        std::map<std::string, V> items;
        for (const auto& [key, value] : j.items()) {
            V item{};
            json_detail::AtMember(key, [&] { JsonCodec<V>::Read(value, item, context); });
            items.insert_or_assign(key, std::move(item));
        }
        v = std::move(items);
    }
    static void Write(const std::map<std::string, V>& v, Json& out) requires json_detail::HasWrite<V> {
        out = Json::object();
        for (const auto& [key, item] : v) JsonCodec<V>::Write(item, out[key]);
    }
    static void Remap(std::map<std::string, V>& v, const CloneMap& map) requires json_detail::HasRemap<V> {
        for (auto& [key, item] : v) JsonCodec<V>::Remap(item, map);
    }
};

namespace json_detail {
void ReadDescribed(const std::vector<FieldInfo>& fields, const Json& j, void* object,
                   JsonReadContext& context);
void WriteDescribed(const std::vector<FieldInfo>& fields, const void* object, Json& out);
void RemapDescribed(const std::vector<FieldInfo>& fields, void* object, const CloneMap& map);
}  // namespace json_detail

template <DescribedModel T>
struct JsonCodec<T> {
    static void Read(const Json& j, T& v, JsonReadContext& context) {
        if (j.is_null()) return;
        json_detail::ReadDescribed(FieldsOf<T>(), j, &v, context);
    }
    static void Write(const T& v, Json& out) { json_detail::WriteDescribed(FieldsOf<T>(), &v, out); }
    static void Remap(T& v, const CloneMap& map) { json_detail::RemapDescribed(FieldsOf<T>(), &v, map); }
};

// Text in, text out.
class JsonModel {
  public:
    // Throws JsonParseError for text that is not JSON (invalid UTF-8 included) or is past JsonLimits.
    // The message names the byte where the text went wrong and never quotes it.
    static Json ParseText(std::string_view text);

    // A new V read from `text` (a model, a list of models as a bare array, a scalar ...).
    template <class V>
    static V Parse(std::string_view text) {
        V value{};
        Read(ParseText(text), value);
        return value;
    }

    template <class V>
    static void Read(const Json& json, V& into) {
        JsonReadContext context;
        JsonCodec<V>::Read(json, into, context);
    }

    template <class V>
    static Json ToJson(const V& value) {
        Json out;
        JsonCodec<V>::Write(value, out);
        return out;
    }

    // Compact UTF-8 text; non-ASCII characters are written as they are, not escaped.
    template <class V>
    static std::string Write(const V& value) {
        return Dump(ToJson(value));
    }

    static std::string Dump(const Json& json);
};

}  // namespace engine
