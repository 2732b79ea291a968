/*
 * Reads JSON scalars leniently but without silent loss of integer range, and moves whole models in
 * and out through tables of FieldInfo. Text enters by ParseText, which checks size and nesting
 * before the parser runs. ReadDescribed then finds each field's member and calls that field's
 * reader. Failures are JsonParseErrors whose path grows from the innermost step outwards, through
 * the Prepend calls, as the error passes up the levels.
 */
#include "engine/serial/json_model.h"

#include <cmath>

namespace engine {

JsonParseError::JsonParseError(std::string reason, std::string path)
    : _reason(std::move(reason)), _path(std::move(path)) {
    Rebuild();
}

// Steps are added from the inside out: "x", then index 2, then "keys" gives "x", "[2].x",
// "keys[2].x". A dot is left out before a bracket.
void JsonParseError::PrependMember(std::string_view name) {
    std::string step(name);
    if (!_path.empty() && _path.front() != '[') step += '.';
    _path = step + _path;
    Rebuild();
}

// Nested lists join without a dot, as in "[1][2]".
void JsonParseError::PrependIndex(std::size_t index) {
    std::string step;
    step.append(1, '[').append(std::to_string(index)).append(1, ']');
    if (!_path.empty() && _path.front() != '[') step += '.';
    _path = step + _path;
    Rebuild();
}

// The text is stored, so each change of the path has to end with this call or what() would show
// the old path.
void JsonParseError::Rebuild() {
    _what = _path.empty() ? "JSON parse error: " + _reason : "JSON parse error at " + _path + ": " + _reason;
}

namespace json_detail {

namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Succeeds when the whole text is one number: "12a", " 12" and "+12" all fail. A value too large
// for N fails as well, so callers report it as bad text and not as out of range.
template <class N>
bool ParseWhole(std::string_view text, N& number) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, number);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// Bytes outside A-Z are compared as they are, so accented letters must match exactly.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// An exact match wins over one that differs in case, so with both "Code" and "code" present each
// can still be reached. Otherwise the first match in the object's order is taken. The pointer
// refers into `object` and is valid no longer than it is.
const Json* FindMember(const Json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    if (auto exact = object.find(name); exact != object.end()) return &exact.value();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (EqualsIgnoreAsciiCase(it.key(), name)) return &it.value();
    }
    return nullptr;
}

std::string_view KindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::string:
            return "text";
        case Json::value_t::boolean:
            return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::null:
            return "null";
        default:
            return "a binary value";
    }
}

// Names the kind of the value and not its content, which keeps the content out of the message.
void ThrowMismatch(std::string_view expected, const Json& got) {
    throw JsonParseError("expected " + std::string(expected) + ", got " + std::string(KindName(got)));
}

// Numbers are refused, 0 and 1 included; "True" as text is accepted.
bool ReadBool(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (EqualsIgnoreAsciiCase(text, "true")) return true;
        if (EqualsIgnoreAsciiCase(text, "false")) return false;
        throw JsonParseError("text is not a bool");
    }
    ThrowMismatch("a bool", value);
}

// The limits are those of the caller's integer. The precondition is min <= 0 <= max, because the
// unsigned branch does not test min and casts max to unsigned.
std::int64_t ReadSigned(const Json& value, std::int64_t min, std::int64_t max) {
    auto outOfRange = [] { return JsonParseError("the number is out of range"); };
    switch (value.type()) {
        case Json::value_t::number_integer: {
            auto n = value.get<std::int64_t>();
            if (n < min || n > max) throw outOfRange();
            return n;
        }
        // The parser stores integers without a minus sign as unsigned, so ordinary positive
        // numbers arrive here and not in the branch above.
        case Json::value_t::number_unsigned: {
            auto n = value.get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(max)) throw outOfRange();
            return static_cast<std::int64_t>(n);
        }
        case Json::value_t::number_float: {
            double d = value.get<double>();
            // 3.0 passes and 3.5 does not. Infinity equals its own truncation, so it needs the
            // separate finite test.
            if (!std::isfinite(d) || d != std::trunc(d)) throw JsonParseError("a fraction is not an integer");
            // 2^63 is exact as a double; every double below it converts without overflow.
            if (d < static_cast<double>(min) || d >= 9223372036854775808.0 || d > static_cast<double>(max)) {
                throw outOfRange();
            }
            return static_cast<std::int64_t>(d);
        }
        case Json::value_t::string: {
            const auto& text = value.get_ref<const std::string&>();
            std::int64_t n = 0;
            if (!ParseWhole(text, n)) throw JsonParseError("text is not an integer");
            if (n < min || n > max) throw outOfRange();
            return n;
        }
        default:
            ThrowMismatch("an integer", value);
    }
}

std::uint64_t ReadUnsigned(const Json& value, std::uint64_t max) {
    auto outOfRange = [] { return JsonParseError("the number is out of range"); };
    switch (value.type()) {
        case Json::value_t::number_integer: {
            auto n = value.get<std::int64_t>();
            // The sign is tested before the cast: -1 would turn into 2^64 - 1 and pass when max is
            // that large.
            if (n < 0 || static_cast<std::uint64_t>(n) > max) throw outOfRange();
            return static_cast<std::uint64_t>(n);
        }
        case Json::value_t::number_unsigned: {
            auto n = value.get<std::uint64_t>();
            if (n > max) throw outOfRange();
            return n;
        }
        case Json::value_t::number_float: {
            double d = value.get<double>();
            if (!std::isfinite(d) || d != std::trunc(d)) throw JsonParseError("a fraction is not an integer");
            // The largest 64-bit value rounds up to 2^64 as a double, so comparing with max alone
            // would let 2^64 through and the cast below would overflow.
            if (d < 0 || d >= 18446744073709551616.0 || d > static_cast<double>(max)) throw outOfRange();
            return static_cast<std::uint64_t>(d);
        }
        case Json::value_t::string: {
            // Text "-1" fails in the parse and is reported as not an integer, while the number -1
            // is reported as out of range.
            const auto& text = value.get_ref<const std::string&>();
            std::uint64_t n = 0;
            if (!ParseWhole(text, n)) throw JsonParseError("text is not an integer");
            if (n > max) throw outOfRange();
            return n;
        }
        default:
            ThrowMismatch("an integer", value);
    }
}

// Integers beyond 2^53 may be rounded here.
double ReadDouble(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        double d = 0;
        // from_chars accepts "inf" and "nan", hence the finite test.
        if (!ParseWhole(text, d) || !std::isfinite(d)) throw JsonParseError("text is not a number");
        return d;
    }
    ThrowMismatch("a number", value);
}

// Numbers and bools become their JSON text, so an id written as 17 reads as "17". Null is refused,
// not read as empty text.
std::string ReadText(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return value.get<std::string>();
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            // The text comes from the parsed number and not from the document's spelling: 1.50
            // gives "1.5".
            return value.dump();
        default:
            ThrowMismatch("text", value);
    }
}

// Widening 0.1f directly would print as 0.10000000149011612. Writing the shortest text that
// identifies the float and reading that as a double gives 0.1, which still converts back to the
// same float. JSON has no infinity or NaN, so those become null.
Json FloatToJson(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = value;
    if (ec == std::errc()) std::from_chars(buffer, end, shortest);
    return shortest;
}

// `object` must point to the type that `fields` describes, since the field readers get it as a
// bare pointer. Fields are read in table order, not document order, and those read before a
// failure keep their new values.
void ReadDescribed(const std::vector<FieldInfo>& fields, const Json& j, void* object,
                   JsonReadContext& context) {
    if (!j.is_object()) ThrowMismatch("an object", j);
    // Done before the first field is read, so a document refused for an unknown name changes
    // nothing.
    if (context.rejectUnknownMembers) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const FieldInfo& field : fields) {
                if (EqualsIgnoreAsciiCase(field.name, it.key())) {
                    known = true;
                    break;
                }
            }
            if (!known) throw JsonParseError("unknown field", it.key());
        }
    }
    for (const FieldInfo& field : fields) {
        const Json* member = FindMember(j, field.name);
        // Absent members are skipped here, but a null is passed on, and the field's reader decides
        // what it means.
        if (member == nullptr) continue;
        AtMember(field.name, [&] { field.read(object, *member, context); });
    }
}

void WriteDescribed(const std::vector<FieldInfo>& fields, const void* object, Json& out) {
    out = Json::object();
    for (const FieldInfo& field : fields) {
        // A field can be readable without having a writer; it is then left out of the output.
        if (!field.write) continue;
        Json value;
        field.write(object, value);
        out[field.name] = std::move(value);
    }
}

void RemapDescribed(const std::vector<FieldInfo>& fields, void* object, const CloneMap& map) {
    for (const FieldInfo& field : fields) {
        if (field.remap) field.remap(object, map);
    }
}

// Uses its own list of pending work instead of recursion, so a deeply nested tree does not use up
// the call stack.
Json Copy(const Json& value) {
    Json root;
    // Each pending step fills one destination from its source; a destination's members are all added
    // before any is filled, so the pointers to them stay valid.
    std::vector<std::pair<const Json*, Json*>> pending{{&value, &root}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        if (from->is_object()) {
            *to = Json::object();
            for (auto it = from->begin(); it != from->end(); ++it) (*to)[it.key()] = nullptr;
            // Both objects are walked in step, which works because the keys were added in the
            // source's order.
            auto target = to->begin();
            for (auto it = from->begin(); it != from->end(); ++it, ++target) {
                pending.emplace_back(&it.value(), &target.value());
            }
        } else if (from->is_array()) {
            *to = Json::array();
            // Sized in full before any address is taken, as later growth could move the elements.
            to->get_ref<Json::array_t&>().resize(from->size());
            for (std::size_t i = 0; i < from->size(); ++i) pending.emplace_back(&(*from)[i], &(*to)[i]);
        } else {
            *to = *from;
        }
    }
    return root;
}

// Scans the raw bytes in one pass, so an oversized or too deeply nested body is refused before the
// parser builds anything. It does not check syntax.
void CheckBounds(std::string_view text) {
    if (text.size() > JsonLimits::kMaxBytes) {
        throw JsonParseError("a body of " + std::to_string(text.size()) + " bytes is over the limit of " +
                             std::to_string(JsonLimits::kMaxBytes) + " bytes");
    }
    int depth = 0;
    bool inText = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inText) {
            // Skips the escaped character, so the quote in \" does not end the text and brackets
            // after it are not counted.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inText = false;
            }
            continue;
        }
        if (c == '"') {
            inText = true;
        } else if (c == '{' || c == '[') {
            // Exactly kMaxDepth levels are allowed; the next opening bracket throws, with its byte
            // counted from 1.
            if (++depth > JsonLimits::kMaxDepth) {
                throw JsonParseError("nesting deeper than " + std::to_string(JsonLimits::kMaxDepth) +
                                     " levels at byte " + std::to_string(i + 1));
            }
        } else if (c == '}' || c == ']') {
            // Unmatched closers can take the depth below zero. That is left to the parser, which
            // stops at such a closer and does not reach the nesting behind it.
            --depth;
        }
    }
}

}  // namespace json_detail

// The library's parse errors and number range errors are both turned into JsonParseError, so
// callers such as MaskText need a single catch.
Json JsonModel::ParseText(std::string_view text) {
    json_detail::CheckBounds(text);
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& error) {
        // The library's own message quotes what it last read, which may be a secret.
        throw JsonParseError("not valid JSON (syntax error at byte " + std::to_string(error.byte) + ")");
    } catch (const Json::out_of_range&) {
        // Well-formed but unreadable, such as a number past the range of a double (1e999).
        throw JsonParseError("not valid JSON (a number out of range)");
    }
}

// Compact form, without spaces or line breaks. A tree built in code with text that is not valid
// UTF-8 makes the library throw its own type_error, not a JsonParseError.
std::string JsonModel::Dump(const Json& json) {
    return json.dump();
}

}  // namespace engine
