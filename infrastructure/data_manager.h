// The typed data store: a fixed list of fields, each named by its class. Code names a field class,
// gets the field object itself and reads its Value, or stores through SetValue.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "infrastructure/data_field.h"
#include "infrastructure/service_locator.h"
#include "infrastructure/type_name.h"

namespace lab {

// Raised for a field class that is not registered.
class DataFieldNotFound : public std::runtime_error {
  public:
    explicit DataFieldNotFound(const std::string& typeName)
        : std::runtime_error("data field with type " + typeName + " is not exist ") {}
};

class IDataManager : public Service {
  public:
    // The first registered field that is a TDataType; throws DataFieldNotFound when there is none.
    template <class TDataType>
    TDataType& GetValue() {
        if (auto* field = Find<TDataType>()) return *field;
        throw DataFieldNotFound(SimpleTypeName<TDataType>());
    }

    template <class TDataType, class V>
    void SetValue(const V& value) {
        GetValue<TDataType>().SetValue(value);
    }
    // Text literals arrive as arrays; store them as text.
    template <class TDataType, std::size_t N>
    void SetValue(const char (&value)[N]) {
        GetValue<TDataType>().SetValue(std::string_view(value));
    }

    template <class TDataType>
    bool HasValue() {
        return Find<TDataType>() != nullptr;
    }

    template <class TDataType>
    bool RemoveValue() {
        auto* field = Find<TDataType>();
        if (!field) return false;
        field->ClearData();
        return true;
    }

    // Clears every field in registration order (logout), then tells the subscribers.
    virtual void RemoveAll() = 0;

    // Services that keep their own copies of per-user data drop them here.
    virtual int SubscribeStoreCleared(std::function<void()> onCleared) = 0;
    virtual void UnsubscribeStoreCleared(int token) = 0;

    virtual const std::vector<std::unique_ptr<DataField>>& Fields() const = 0;

  private:
    template <class TDataType>
    TDataType* Find() {
        for (const auto& field : Fields())
            if (auto* typed = dynamic_cast<TDataType*>(field.get())) return typed;
        return nullptr;
    }
};

class DataManager : public IDataManager {
  public:
    explicit DataManager(std::vector<std::unique_ptr<DataField>> fields) : _fields(std::move(fields)) {}

    void RemoveAll() override;
    int SubscribeStoreCleared(std::function<void()> onCleared) override;
    void UnsubscribeStoreCleared(int token) override;
    const std::vector<std::unique_ptr<DataField>>& Fields() const override { return _fields; }

  private:
    std::vector<std::unique_ptr<DataField>> _fields;
    std::vector<std::pair<int, std::function<void()>>> _clearedListeners;
    int _nextToken = 1;
};

}  // namespace lab
