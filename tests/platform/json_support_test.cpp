// The leaderboards' JSON: what reads, what does not, the checked field access the service relies
// on, and writing that always reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json_support.h"

namespace mt {
namespace {

TEST(Json, ReadsWhatIsJsonAndRefusesWhatIsNot) {
    const std::vector<std::string> valid = {
        "{}", "[]", "null", "true", "0", "-0", "1.5e3", " \t\r\n{\"a\" : [1, {\"b\": null}]} \n",
        R"({"name":"\u00e9\ud83d\ude00\"\\\/\b\f\n\r\t"})", "\"\xC3\xA9\xF0\x9F\x98\x80\"",
        "123456789012345678901234567890",  // beyond 64 bits: a number, but not a whole one for us
    };
    for (const std::string& text : valid) EXPECT_FALSE(json::Parse(text).HasParseError()) << text;

    const std::vector<std::string> invalid = {
        "", " ", "{", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "'a'", "[1 2]", "{} {}", "{}x",
        "01", "1.", ".5", "+1", "1e", "-", "NaN", "Infinity", "1e999", "tru", "nul",
        "\"unterminated", "\"tab\there\"", "\"\\x41\"", "\"\\u12\"", "\"\\ud83d\"", "\"\\ud83d\\u0041\"",
        "\"\xC3\"", "\"\xFF\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"",
        std::string("[1]\0", 4), std::string(100000, '['), std::string(100000, '[') + std::string(100000, ']') + "]",
    };
    for (const std::string& text : invalid) {
        const json::Document d = json::Parse(text);
        EXPECT_TRUE(d.HasParseError()) << text.substr(0, 40);
        EXPECT_TRUE(d.IsNull());
    }

    // Deep nesting that is well formed reads without exhausting the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_TRUE(json::Parse(deep).IsArray());
}

TEST(Json, FieldsOfTheWrongTypeReadAsMissing) {
    const json::Document d = json::Parse(
        R"({"n":42,"neg":-9223372036854775808,"big":9223372036854775808,"f":1.5,"whole":2.0,"s":"x\u0000y",
            "t":true,"z":null,"a":[1],"o":{"n":1}})");
    ASSERT_TRUE(d.IsObject());
    EXPECT_EQ(json::WholeNumber(d, "n"), 42);
    EXPECT_EQ(json::WholeNumber(d, "neg"), INT64_MIN);
    for (const char* field : {"big", "f", "whole", "s", "t", "z", "a", "o", "missing"}) {
        EXPECT_EQ(json::WholeNumber(d, field), std::nullopt) << field;
    }
    EXPECT_EQ(json::String(d, "s"), std::string("x\0y", 3));
    for (const char* field : {"n", "t", "z", "a", "o", "missing"}) {
        EXPECT_EQ(json::String(d, field), std::nullopt) << field;
        EXPECT_EQ(json::Text(d, field), "") << field;
    }
    // Not an object at all.
    const json::Document list = json::Parse("[1,2]");
    EXPECT_EQ(json::Member(list, "n"), nullptr);
    EXPECT_EQ(json::WholeNumber(list, "n"), std::nullopt);
    EXPECT_EQ(json::Text(json::Parse("oops"), "error"), "");
}

TEST(Json, WritesCompactTextThatReadsBackEvenFromBytesThatAreNotUtf8) {
    json::Writer w;
    w.BeginArray();
    w.BeginObject().Key("score").Number(-9223372036854775807LL - 1).Key("name").Text("A \"q\" \\ \n\x01 é").EndObject();
    w.BeginObject().Key("bad").Text("a\xFF" "b\xC3").EndObject();
    const std::string out = w.EndArray().Output();
    EXPECT_EQ(out, "[{\"score\":-9223372036854775808,\"name\":\"A \\\"q\\\" \\\\ \\n\\u0001 é\"},"
                   "{\"bad\":\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"}]");
    const json::Document back = json::Parse(out);
    ASSERT_TRUE(back.IsArray());
    EXPECT_EQ(json::Text(back[0], "name"), "A \"q\" \\ \n\x01 é");

    const std::vector<std::pair<std::string, std::string>> utf8 = {
        {"plain", "plain"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\x80", "\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xF4\x90\x80\x80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},  // past U+10FFFF
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // cut short
    };
    for (const auto& [in, want] : utf8) EXPECT_EQ(json::ValidUtf8(in), want) << in;
}

}  // namespace
}  // namespace mt
