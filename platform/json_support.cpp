#include "platform/json_support.h"

namespace mt::json {

Document Parse(std::string_view text) {
    Document document;
    // The reader takes a NUL for the end of the text; no JSON text holds one.
    if (text.find('\0') != std::string_view::npos) text = {};
    document.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError()) document.SetNull();
    return document;
}

const Value* Member(const Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::optional<std::int64_t> WholeNumber(const Value& object, const char* name) {
    const Value* v = Member(object, name);
    if (v == nullptr || !v->IsInt64()) return std::nullopt;
    return v->GetInt64();
}

std::optional<std::string> String(const Value& object, const char* name) {
    const Value* v = Member(object, name);
    if (v == nullptr || !v->IsString()) return std::nullopt;
    return std::string(v->GetString(), v->GetStringLength());
}

std::string Text(const Value& object, const char* name) { return String(object, name).value_or(std::string{}); }

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;          // no overlong forms
            if (lead == 0xED) high = 0x9F;         // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;         // nothing past U+10FFFF
        }
        bool isWhole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; isWhole && k < length; ++k) {
            const unsigned char c = byte(i + k);
            isWhole = k == 1 ? c >= low && c <= high : c >= 0x80 && c <= 0xBF;
        }
        if (isWhole) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

Writer& Writer::Key(std::string_view name) {
    const std::string valid = ValidUtf8(name);
    writer_.Key(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
    return *this;
}

Writer& Writer::Text(std::string_view text) {
    const std::string valid = ValidUtf8(text);
    writer_.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
    return *this;
}

}  // namespace mt::json
