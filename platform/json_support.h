#pragma once
// JSON for the online leaderboards and the settings they keep, on RapidJSON. Reading is strict
// (one document, UTF-8 checked, no recursion however deep the nesting) and everything it gives
// is checked: a field of the wrong type reads as missing. Writing turns bytes that are not UTF-8
// into U+FFFD, so what is written always reads back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace mt::json {

using Value = rapidjson::Value;
using Document = rapidjson::Document;

// The document in text; a null value when the text is not JSON.
Document Parse(std::string_view text);

// An object's member, or null when the value is not an object or has no such member.
const Value* Member(const Value& object, const char* name);
// A member that is a whole number in the signed 64-bit range.
std::optional<std::int64_t> WholeNumber(const Value& object, const char* name);
// A member that is a string.
std::optional<std::string> String(const Value& object, const char* name);
// A member's string, empty when it is not one.
std::string Text(const Value& object, const char* name);

// The text as valid UTF-8: each byte that starts no well-formed sequence becomes U+FFFD.
std::string ValidUtf8(std::string_view text);

// Compact JSON, written as it goes: Key("score").Number(12) within BeginObject()/End().
class Writer {
public:
    Writer() : writer_(buffer_) {}
    Writer& BeginObject() { writer_.StartObject(); return *this; }
    Writer& EndObject() { writer_.EndObject(); return *this; }
    Writer& BeginArray() { writer_.StartArray(); return *this; }
    Writer& EndArray() { writer_.EndArray(); return *this; }
    Writer& Key(std::string_view name);
    Writer& Text(std::string_view text);
    Writer& Number(std::int64_t n) { writer_.Int64(n); return *this; }
    std::string Output() const { return {buffer_.GetString(), buffer_.GetSize()}; }

private:
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_;
};

}  // namespace mt::json
