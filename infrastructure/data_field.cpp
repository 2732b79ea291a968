/*
 * Holds the parts of the data fields that are not templates: the key, the conversions between text
 * and numbers, and the clearing and restoring of the plain value types. A clear goes through the
 * base class first, which deletes the stored key, and then resets the value in memory. The
 * conversions throw on input they cannot represent.
 */
#include "infrastructure/data_field.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "infrastructure/type_name.h"

namespace lab {

const std::string& DataField::GetKey() const {
    // Worked out on first use, because typeid names the concrete class only once construction has
    // got that far. Later calls return the cached text.
    if (_key.empty()) _key = SimpleTypeName(typeid(*this));
    return _key;
}

// Overrides call this first and then reset their own Value; the base has no value to reset.
void DataField::ClearData() {
    _storage->DeleteKey(GetKey());
}

bool DataField::IsKeyExist(std::string_view key) const {
    return _storage->HasKey(key);
}

void DataField::WarnUnreadable(const std::string& reason) {
    engine::Log::Warning("[DataManager] stored value of " + GetKey() +
                         " could not be read and starts cleared: " + reason);
}

namespace data_field_detail {
namespace {

// Strips spaces and tabs only, so a trailing line break still makes the conversion fail.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

int ToInt(std::string_view text) {
    std::string_view trimmed = Trim(text);
    // std::from_chars accepts a minus sign but not a plus.
    if (!trimmed.empty() && trimmed.front() == '+') trimmed.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // The end check rejects leftovers: "12a" parses as 12 but stops before the "a", so it throws.
    if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size())
        throw std::invalid_argument("\"" + std::string(text) + "\" is not a whole number");
    return value;
}

int ToInt(double number) {
    const double rounded = std::nearbyint(number);  // the default rounding mode is half to even
    // Written as a negated range test so that NaN, which fails both comparisons, throws too. The
    // cast below is undefined for values out of range.
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        throw std::out_of_range("the number does not fit a 32-bit integer");
    return static_cast<int>(rounded);
}

float ToFloat(std::string_view text) {
    std::string_view trimmed = Trim(text);
    float value = 0.0f;
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size())
        throw std::invalid_argument("\"" + std::string(text) + "\" is not a decimal number");
    return value;
}

std::string ToText(double number) {
    // Whole numbers are printed without a point or exponent: 5.0 gives "5", while 2.5 goes to
    // std::to_chars and gives "2.5".
    if (number == std::floor(number) && std::abs(number) < 1e15)
        return std::to_string(static_cast<long long>(number));
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace data_field_detail

void IntegerDataField::ClearData() {
    DataField::ClearData();
    // Cleared is -1, the same as a new field, whereas SetValue(nullptr) stores 0.
    Value = -1;
}

void IntegerDataField::RestorData() {
    Value = Storage().GetInt(GetKey());
}

const std::string& StringDataField::Text() const {
    // Static, so the returned reference stays valid when there is no value.
    static const std::string empty;
    return Value ? *Value : empty;
}

void StringDataField::ClearData() {
    DataField::ClearData();
    // Clearing leaves empty text, not the null of a new field; Text() reads both alike.
    Value = std::string();
}

void StringDataField::RestorData() {
    Value = Storage().GetString(GetKey());
}

void FloatDataField::ClearData() {
    DataField::ClearData();
    Value = 0.0f;
}

void FloatDataField::RestorData() {
    Value = Storage().GetFloat(GetKey());
}

}  // namespace lab
