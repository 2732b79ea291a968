/*
 * Appends JSON to the caller's string as the calls come, with no document in between. Values and
 * keys pass through BeforeValue, which decides on the comma from two pieces of state: the stack of
 * open containers and the flag Key leaves behind. Nesting is not checked, so the caller must match
 * each Begin with an End.
 */
#include "app/web/web_json.h"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace lab {

void WebJson::BeforeValue() {
    // The value after a key belongs to a pair whose comma was placed before the key: in
    // {"a":1,"b":2} only "b" gets one.
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (!_hasValue.empty()) {
        if (_hasValue.back()) _out.push_back(',');
        _hasValue.back() = true;
    }
}

WebJson& WebJson::BeginObject() {
    BeforeValue();
    _out.push_back('{');
    _closers.push_back('}');
    _hasValue.push_back(false);
    return *this;
}

WebJson& WebJson::BeginArray() {
    BeforeValue();
    _out.push_back('[');
    _closers.push_back(']');
    _hasValue.push_back(false);
    return *this;
}

WebJson& WebJson::End() {
    // There must be an open container; back() on an empty stack is undefined.
    _out.push_back(_closers.back());
    _closers.pop_back();
    _hasValue.pop_back();
    return *this;
}

WebJson& WebJson::Key(std::string_view key) {
    String(key);
    _out.push_back(':');
    _afterKey = true;
    return *this;
}

WebJson& WebJson::String(std::string_view text) {
    BeforeValue();
    _out.push_back('"');
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass for control characters
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            _out.push_back('\\');
            _out.push_back(c);
        } else if (byte < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            _out.append("\\u00");
            _out.push_back(kHex[byte >> 4]);
            _out.push_back(kHex[byte & 0xF]);
        } else {
            _out.push_back(c);
        }
    }
    _out.push_back('"');
    return *this;
}

namespace {

template <class T>
void AppendNumber(std::string& out, T value) {
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) value = 0;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

}  // namespace

WebJson& WebJson::Number(double value) {
    BeforeValue();
    AppendNumber(_out, value);
    return *this;
}

WebJson& WebJson::Number(float value) {
    BeforeValue();
    AppendNumber(_out, value);
    return *this;
}

WebJson& WebJson::Numbers(std::span<const float> values) {
    // Must come before BeforeValue, which could write a comma with no number after it.
    if (values.empty()) return *this;
    BeforeValue();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) _out.push_back(',');
        AppendNumber(_out, values[i]);
    }
    return *this;
}

WebJson& WebJson::Integer(std::int64_t value) {
    BeforeValue();
    AppendNumber(_out, value);
    return *this;
}

WebJson& WebJson::Bool(bool value) {
    BeforeValue();
    _out.append(value ? "true" : "false");
    return *this;
}

WebJson& WebJson::Null() {
    BeforeValue();
    _out.append("null");
    return *this;
}

}  // namespace lab
