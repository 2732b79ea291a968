// One typed value of the data store. A field's preference key is the simple name of its concrete
// class ("CoinAmount"); persistent fields are restored once when the store is built and written
// through on every SetValue; object and list fields are kept as JSON text with the models' wire
// names.
//
// Rules it keeps:
// - Restoring is a separate step after construction (RegisterDataFields runs it), so the key,
//   which needs the concrete class, is never asked for from a base constructor.
// - A stored text that no longer parses starts its field cleared, with one warning naming the key;
//   the store is never left unbuilt because of one bad value.
// - Clearing keeps the identity of what holders may have taken: a list is emptied in place and an
//   object is reset in place before the field lets go of it, so a service holding either sees the
//   clearing and cannot carry one user's data over to the next.
#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/serial/json_model.h"
#include "infrastructure/data_field_storage.h"

namespace lab {

class DataField {
  public:
    DataField(bool persistent, std::shared_ptr<DataFieldStorage> storage)
        : isPersistance(persistent), _storage(std::move(storage)) {}
    virtual ~DataField() = default;
    DataField(const DataField&) = delete;
    DataField& operator=(const DataField&) = delete;

    const bool isPersistance;

    // The simple name of the concrete field class.
    const std::string& GetKey() const;
    // Deletes the field's key (persistent or not) and resets its value.
    virtual void ClearData();
    virtual void RestorData() = 0;
    bool IsKeyExist(std::string_view key) const;

  protected:
    DataFieldStorage& Storage() const { return *_storage; }
    // For restore failures: one warning naming the key, then the field starts cleared.
    void WarnUnreadable(const std::string& reason);

    // Restores a value kept as JSON text: nothing when the key is absent, `onNull` for a stored
    // "null", `onValue` with the parsed V otherwise; a text that does not parse clears the field.
    template <class V, class OnNull, class OnValue>
    void RestoreJson(OnNull&& onNull, OnValue&& onValue) {
        if (!IsKeyExist(GetKey())) return;
        try {
            engine::Json json = engine::JsonModel::ParseText(Storage().GetString(GetKey()));
            if (json.is_null()) {
                onNull();
                return;
            }
            V value{};
            engine::JsonModel::Read(json, value);
            onValue(std::move(value));
        } catch (const std::exception& error) {
            WarnUnreadable(error.what());
            ClearData();
        }
    }

    // Writes a value kept as JSON text, or "null" for none, when the field is persistent.
    template <class V>
    void StoreJson(const V* value) {
        if (isPersistance) Storage().SetString(GetKey(), value ? engine::JsonModel::Write(*value) : "null");
    }

  private:
    std::shared_ptr<DataFieldStorage> _storage;
    mutable std::string _key;
};

namespace data_field_detail {

template <class V>
concept TextLike = std::is_convertible_v<const V&, std::string_view>;

// Whole-number conversion as the app's callers expect: numbers (fractions rounded half to even),
// bool, and integer text with surrounding spaces; anything else is a programming error.
int ToInt(std::string_view text);
int ToInt(double number);
float ToFloat(std::string_view text);
std::string ToText(double number);

}  // namespace data_field_detail

class IntegerDataField : public DataField {
  public:
    using DataField::DataField;

    int Value = -1;

    template <class V>
    void SetValue(const V& data) {
        using namespace data_field_detail;
        if constexpr (std::is_same_v<V, bool>) {
            Value = data ? 1 : 0;
        } else if constexpr (std::is_integral_v<V>) {
            Value = ToInt(static_cast<double>(data));
        } else if constexpr (std::is_floating_point_v<V>) {
            Value = ToInt(static_cast<double>(data));
        } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
            Value = 0;
        } else if constexpr (TextLike<V>) {
            Value = ToInt(std::string_view(data));
        } else {
            static_assert(sizeof(V) == 0, "an integer field takes a number, a bool or integer text");
        }
        if (isPersistance) Storage().SetInt(GetKey(), Value);
    }

    void ClearData() override;
    void RestorData() override;
};

class StringDataField : public DataField {
  public:
    using DataField::DataField;

    // Null until something is stored or restored.
    std::optional<std::string> Value;

    template <class V>
    void SetValue(const V& data) {
        using namespace data_field_detail;
        if constexpr (std::is_same_v<V, std::nullptr_t>) {
            Value = std::string();
        } else if constexpr (TextLike<V>) {
            Value = std::string(std::string_view(data));
        } else if constexpr (std::is_same_v<V, bool>) {
            Value = data ? "True" : "False";
        } else if constexpr (std::is_arithmetic_v<V>) {
            Value = ToText(static_cast<double>(data));
        } else {
            static_assert(sizeof(V) == 0, "a text field takes text, a number or a bool");
        }
        if (isPersistance) Storage().SetString(GetKey(), *Value);
    }

    // The value, with null read as empty text.
    const std::string& Text() const;

    void ClearData() override;
    void RestorData() override;
};

class FloatDataField : public DataField {
  public:
    using DataField::DataField;

    float Value = 0.0f;

    template <class V>
    void SetValue(const V& data) {
        using namespace data_field_detail;
        if constexpr (std::is_arithmetic_v<V>) {
            Value = static_cast<float>(data);
        } else if constexpr (TextLike<V>) {
            Value = ToFloat(std::string_view(data));
        } else {
            static_assert(sizeof(V) == 0, "a decimal field takes a number or decimal text");
        }
        if (isPersistance) Storage().SetFloat(GetKey(), Value);
    }

    void ClearData() override;
    void RestorData() override;
};

template <class T>
class ClassDataField : public DataField {
  public:
    using DataField::DataField;

    std::shared_ptr<T> Value;

    // Takes the given object itself, or a copy of a model given by value; a value of another
    // type stores null, as for any object field.
    template <class V>
    void SetValue(const V& data) {
        if constexpr (std::is_convertible_v<const V&, std::shared_ptr<T>> &&
                      !std::is_same_v<V, std::nullptr_t>) {
            Value = data;
        } else if constexpr (std::is_same_v<V, T>) {
            Value = std::make_shared<T>(data);
        } else {
            Value = nullptr;
        }
        StoreJson(Value.get());
    }

    void ClearData() override {
        DataField::ClearData();
        if (Value) *Value = T{};
        Value = nullptr;
    }

    void RestorData() override {
        RestoreJson<T>([&] { Value = nullptr; },
                       [&](T restored) { Value = std::make_shared<T>(std::move(restored)); });
    }
};

template <class T>
class ListDateField : public DataField {
  public:
    using List = std::vector<T>;
    using DataField::DataField;

    // The live list: holders may keep it and change it in place.
    std::shared_ptr<List> Value = std::make_shared<List>();

    // Takes the given list object itself, no copy.
    template <class V>
    void SetValue(const V& data) {
        if constexpr (std::is_convertible_v<const V&, std::shared_ptr<List>> &&
                      !std::is_same_v<V, std::nullptr_t>) {
            Value = data;
        } else {
            static_assert(std::is_same_v<V, std::nullptr_t>, "a list field takes its list object or null");
            Value = nullptr;
        }
        Persist();
    }

    void AddItem(T item) {
        if (!Value) Value = std::make_shared<List>();
        Value->push_back(std::move(item));
        Persist();
    }

    void ClearData() override {
        DataField::ClearData();
        if (Value)
            Value->clear();
        else
            Value = std::make_shared<List>();
    }

    void RestorData() override {
        RestoreJson<List>([&] { Value = nullptr; },
                          [&](List restored) {
                              if (!Value) Value = std::make_shared<List>();
                              *Value = std::move(restored);
                          });
    }

  private:
    void Persist() { StoreJson(Value.get()); }
};

}  // namespace lab
