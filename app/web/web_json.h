// WebJson: appends JSON text to a string, for the browser front end's frames. Frames are written
// every time something changed, thousands of numbers at a time, so this writes straight into one
// reused buffer instead of building a document first.
//
// Rules it keeps:
// - Commas are placed by the writer: values and keys are appended in order, containers closed
//   with End().
// - Numbers are written in their shortest round-trip form; a non-finite number is written as 0 (JSON
//   has no form for it and the page would drop the whole frame).
// - Strings are escaped as JSON requires (quotes, backslash, control characters); other bytes,
//   UTF-8 included, go through unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lab {

class WebJson {
  public:
    explicit WebJson(std::string& out) : _out(out) {}

    WebJson& BeginObject();
    WebJson& BeginArray();
    WebJson& End();
    WebJson& Key(std::string_view key);
    WebJson& String(std::string_view text);
    WebJson& Number(double value);
    WebJson& Number(float value);
    WebJson& Integer(std::int64_t value);
    // Each of `values` as a number, as Number would, in one go (a batch's matrices).
    WebJson& Numbers(std::span<const float> values);
    WebJson& Bool(bool value);
    WebJson& Null();
    // Key and value at once.
    template <class T>
    WebJson& Field(std::string_view key, const T& value) {
        Key(key);
        return Value(value);
    }

  private:
    WebJson& Value(std::string_view v) { return String(v); }
    WebJson& Value(const std::string& v) { return String(v); }
    WebJson& Value(const char* v) { return String(v); }
    WebJson& Value(double v) { return Number(v); }
    WebJson& Value(float v) { return Number(v); }
    WebJson& Value(int v) { return Integer(v); }
    WebJson& Value(std::int64_t v) { return Integer(v); }
    WebJson& Value(std::uint64_t v) { return Integer(static_cast<std::int64_t>(v)); }
    WebJson& Value(bool v) { return Bool(v); }
    void BeforeValue();

    std::string& _out;
    // Per open container: its closing bracket, and whether a value was written in it yet.
    std::string _closers;
    std::vector<bool> _hasValue;
    bool _afterKey = false;
};

}  // namespace lab
