#pragma once
// The JSON the online leaderboards speak and keep: the server's answers, the saved player and
// outbox, the online settings. Reading is strict (one value, UTF-8 checked, \uXXXX escapes with
// their surrogate pairs, nesting at most kDeepestNesting) and every access is checked: a field
// of the wrong type reads as missing. A number is whole when it is written as an integer that
// fits 64 bits; any other number only counts as a number. Writing turns bytes that are not UTF-8
// into U+FFFD, so what is written always reads back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mt::json {

inline constexpr int kDeepestNesting = 64;

struct Field;

class Value {
public:
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };

    Value() = default;
    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::kNull; }
    bool IsBool() const { return kind_ == Kind::kBool; }
    bool IsNumber() const { return kind_ == Kind::kNumber; }
    bool IsString() const { return kind_ == Kind::kString; }
    bool IsArray() const { return kind_ == Kind::kArray; }
    bool IsObject() const { return kind_ == Kind::kObject; }

    bool Bool() const { return kind_ == Kind::kBool && isTrue_; }
    // The number when it is whole; nothing for anything else.
    std::optional<std::int64_t> WholeNumber() const;
    // The string; empty for anything else.
    const std::string& String() const { return text_; }
    // An array's items, an object's fields in their order; empty for anything else.
    const std::vector<Value>& Items() const { return items_; }
    const std::vector<Field>& Fields() const { return fields_; }
    // An object's member of that name (the last, if the name comes twice), or null.
    const Value* Find(std::string_view name) const;

private:
    friend class Reader;
    Kind kind_ = Kind::kNull;
    bool isTrue_ = false;
    bool isWhole_ = false;
    std::int64_t whole_ = 0;
    std::string text_;
    std::vector<Value> items_;
    std::vector<Field> fields_;
};

struct Field {
    std::string name;
    Value value;
};

// The value in text, or nothing when the text is not exactly one JSON value.
std::optional<Value> Read(std::string_view text);
// The same, a null value when the text is not JSON.
Value Parse(std::string_view text);

// An object's member, or null when the value is not an object or has no such member.
const Value* Member(const Value& object, std::string_view name);
// A member that is a whole number.
std::optional<std::int64_t> WholeNumber(const Value& object, std::string_view name);
// A member that is a string.
std::optional<std::string> String(const Value& object, std::string_view name);
// A member's string, empty when it is not one.
std::string Text(const Value& object, std::string_view name);

// The text as valid UTF-8: each byte that starts no well-formed sequence becomes U+FFFD.
std::string ValidUtf8(std::string_view text);

// Compact JSON, written as it goes: Key("score").Number(12) within BeginObject()/EndObject().
class Writer {
public:
    Writer& BeginObject() { Separate(); out_ += '{'; return *this; }
    Writer& EndObject() { out_ += '}'; return *this; }
    Writer& BeginArray() { Separate(); out_ += '['; return *this; }
    Writer& EndArray() { out_ += ']'; return *this; }
    Writer& Key(std::string_view name);
    Writer& Text(std::string_view text);
    Writer& Number(std::int64_t n);
    std::string Output() const { return out_; }

private:
    void Separate();
    void Quote(std::string_view text);
    std::string out_;
};

}  // namespace mt::json
