// The leaderboards' JSON: what reads, what does not, the checked field access the service relies
// on, and writing that always reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json_support.h"

namespace mt {
namespace {

TEST(Json, ReadsWhatIsJsonAndRefusesWhatIsNot) {
    // The last entry nests exactly to the limit, so together with the limit + 1 entry among the
    // invalid texts it pins the boundary from both sides.
    const std::vector<std::string> valid = {
        "{}", "[]", "null", "true", "0", "-0", "1.5e3", " \t\r\n{\"a\" : [1, {\"b\": null}]} \n",
        R"({"name":"\u00e9\ud83d\ude00\"\\\/\b\f\n\r\t"})", "\"\xC3\xA9\xF0\x9F\x98\x80\"",
        "123456789012345678901234567890", "1e999",  // numbers, but not whole ones for us
        std::string(json::kDeepestNesting, '[') + std::string(json::kDeepestNesting, ']'),
    };
    for (const std::string& text : valid) EXPECT_TRUE(json::Read(text).has_value()) << text;

    // The explicit lengths keep the NUL byte in the string. Built from the literal alone, the
    // first of these would be plain "[1]", which is valid.
    const std::vector<std::string> invalid = {
        "", " ", "{", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "'a'", "[1 2]", "{} {}", "{}x",
        "01", "1.", ".5", "+1", "1e", "-", "NaN", "Infinity", "tru", "nul", "nulls", "True",
        "\"unterminated", "\"tab\there\"", "\"\\x41\"", "\"\\u12\"", "\"\\ud83d\"", "\"\\ud83d\\u0041\"", "\"\\udc00\"", "\"\\ud83dx\"",
        "\"\xC3\"", "\"\xFF\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"",
        std::string("[1]\0", 4), std::string("\"a\0\"", 4), std::string(100000, '['),
        // Nesting deeper than we ever write is refused however well formed.
        std::string(json::kDeepestNesting + 1, '[') + std::string(json::kDeepestNesting + 1, ']'),
        std::string(100000, '{'), "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
    };
    for (const std::string& text : invalid) {
        EXPECT_FALSE(json::Read(text).has_value()) << text.substr(0, 40);
        // Parse turns a failure into a null value, so a caller that must tell bad text from a
        // literal null has to use Read.
        EXPECT_TRUE(json::Parse(text).IsNull());
    }

    const json::Value v = json::Parse(R"( {"s":"\u00e9\ud83d\ude00\"\\\/\b\f\n\r\t","a":[true,false,null,-0,0.5],"s":"last"} )");
    ASSERT_TRUE(v.IsObject());
    ASSERT_EQ(v.Fields().size(), 3u);
    EXPECT_EQ(v.Fields()[0].value.String(), "\xC3\xA9\xF0\x9F\x98\x80\"\\/\b\f\n\r\t");
    EXPECT_EQ(json::Text(v, "s"), "last");  // a name given twice: the last counts
    const std::vector<json::Value>& items = json::Member(v, "a")->Items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_TRUE(items[0].Bool());
    EXPECT_TRUE(items[1].IsBool() && !items[1].Bool());
    EXPECT_TRUE(items[2].IsNull());
    EXPECT_EQ(items[3].WholeNumber(), 0);
    EXPECT_TRUE(items[4].IsNumber());
    EXPECT_EQ(items[4].WholeNumber(), std::nullopt);
}

TEST(Json, FieldsOfTheWrongTypeReadAsMissing) {
    // "big" is one past INT64_MAX and must read as missing instead of wrapping round. "whole" is
    // refused as well: 2.0 has an integral value but is written with a fraction.
    const json::Value d = json::Parse(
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
    const json::Value list = json::Parse("[1,2]");
    EXPECT_EQ(json::Member(list, "n"), nullptr);
    EXPECT_EQ(json::WholeNumber(list, "n"), std::nullopt);
    EXPECT_EQ(json::Text(json::Parse("oops"), "error"), "");
}

TEST(Json, WritesCompactTextThatReadsBackEvenFromBytesThatAreNotUtf8) {
    json::Writer w;
    w.BeginArray();
    // INT64_MIN is written as a subtraction because 9223372036854775808 does not fit a long long,
    // and the minus sign is applied only after the literal is read.
    w.BeginObject().Key("score").Number(-9223372036854775807LL - 1).Key("name").Text("A \"q\" \\ \n\x01 é").EndObject();
    // The literal is split after \xFF because a hex escape takes every hex digit that follows, and
    // b is one.
    w.BeginObject().Key("bad").Text("a\xFF" "b\xC3").EndObject();
    const std::string out = w.EndArray().Output();
    EXPECT_EQ(out, "[{\"score\":-9223372036854775808,\"name\":\"A \\\"q\\\" \\\\ \\n\\u0001 é\"},"
                   "{\"bad\":\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"}]");
    const json::Value back = json::Parse(out);
    ASSERT_EQ(back.Items().size(), 2u);
    EXPECT_EQ(json::Text(back.Items()[0], "name"), "A \"q\" \\ \n\x01 é");
    EXPECT_EQ(json::WholeNumber(back.Items()[0], "score"), INT64_MIN);

    // Each byte that belongs to no valid sequence is replaced by its own U+FFFD (EF BF BD), not
    // one for the whole run: the four bytes F4 90 80 80 give four of them, and the x behind them
    // survives.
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
