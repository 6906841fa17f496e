/*
 * Reads JSON text into a tree of Values and writes JSON text back out. Read runs a Reader with a
 * single cursor over the text: ReadValue picks a method by the first character, and arrays and
 * objects call it again for their contents. The first false return ends the whole read, so a
 * half-filled tree never reaches the caller. The lookup helpers go through Value::Find and report
 * absence instead of failing. Reader and Writer share one UTF-8 check, which makes the first
 * reject bad bytes and the second replace them.
 */
#include "platform/json_support.h"

#include <charconv>

namespace mt::json {
namespace {

// The length of the well-formed UTF-8 sequence at text[i], 0 when none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead < 0x80) return 1;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; 80 to BF are
    // continuation bytes and start nothing.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed, which also keeps the loop
    // below inside the text.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char c = byte(i + k);
        // Only the second byte has the narrowed range; later ones take any continuation byte. E0
        // 80 80 fails here because 80 is below A0.
        if (k == 1 ? c < low || c > high : c < 0x80 || c > 0xBF) return 0;
    }
    return length;
}

// Splits the code into groups of six bits behind a lead byte that tells the length: 0x20AC becomes
// E2 82 AC. ReadEscape, the caller, has already ruled out lone surrogates, and a pair reaches
// 0x10FFFF at most, so four bytes are enough.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Recursive descent over the text, no deeper than kDeepestNesting.
class Reader {
public:
    // Keeps only a view, so the text must outlive the reader; the Values get their own copies of
    // the strings.
    explicit Reader(std::string_view text) : text_(text) {}

    // Space may follow the value, but anything else left over fails the read, as in "1 2".
    bool ReadDocument(Value& out) {
        if (!ReadValue(out, 0)) return false;
        SkipSpace();
        return at_ == text_.size();
    }

private:
    bool IsAt(char c) const { return at_ < text_.size() && text_[at_] == c; }
    void SkipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    // The cursor never passes the end, so substr cannot throw; close to the end it yields a
    // shorter piece that does not match. What follows the word is left to the caller, so "truex"
    // fails at the x.
    bool Literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // Expects a freshly made Value, which is why null sets nothing and false sets only the kind.
    // The depth counts the containers around this value: the outermost array gets 1, the 64th
    // nested one still reads and the 65th fails.
    bool ReadValue(Value& out, int depth) {
        SkipSpace();
        if (at_ >= text_.size()) return false;
        switch (text_[at_]) {
            case '{': return ReadObject(out, depth + 1);
            case '[': return ReadArray(out, depth + 1);
            case '"': out.kind_ = Value::Kind::kString; return ReadString(out.text_);
            case 't': out.kind_ = Value::Kind::kBool; out.isTrue_ = true; return Literal("true");
            case 'f': out.kind_ = Value::Kind::kBool; return Literal("false");
            case 'n': return Literal("null");
            default: return ReadNumber(out);
        }
    }

    bool ReadArray(Value& out, int depth) {
        if (depth > kDeepestNesting) return false;
        out.kind_ = Value::Kind::kArray;
        ++at_;
        SkipSpace();
        // The empty array is accepted only here. After a comma the loop demands a value, so "[1,]"
        // fails when ReadNumber meets the bracket.
        if (IsAt(']')) return ++at_, true;
        while (true) {
            out.items_.emplace_back();
            if (!ReadValue(out.items_.back(), depth)) return false;
            SkipSpace();
            if (IsAt(']')) return ++at_, true;
            if (!IsAt(',')) return false;
            ++at_;
        }
    }

    bool ReadObject(Value& out, int depth) {
        if (depth > kDeepestNesting) return false;
        out.kind_ = Value::Kind::kObject;
        ++at_;
        SkipSpace();
        if (IsAt('}')) return ++at_, true;
        while (true) {
            out.fields_.emplace_back();
            // The reference stays good while the member is read, because nested values grow their
            // own vectors and not this one.
            Field& member = out.fields_.back();
            SkipSpace();
            // A name that comes twice is stored twice; Find decides which one counts.
            if (!IsAt('"') || !ReadString(member.name)) return false;
            SkipSpace();
            if (!IsAt(':')) return false;
            ++at_;
            if (!ReadValue(member.value, depth)) return false;
            SkipSpace();
            if (IsAt('}')) return ++at_, true;
            if (!IsAt(',')) return false;
            ++at_;
        }
    }

    bool ReadHex4(std::uint32_t& code) {
        // Checked once up front, so the four reads below need no test of their own.
        if (at_ + 4 > text_.size()) return false;
        code = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text_[at_++];
            const int digit = IsDigit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return false;
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    bool ReadEscape(std::string& out) {
        if (at_ >= text_.size()) return false;
        const char c = text_[at_++];
        switch (c) {
            case '"': case '\\': case '/': out += c; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return false;
        }
        std::uint32_t code = 0;
        if (!ReadHex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!Literal("\\u") || !ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Each half of the pair carries ten bits. For D83D and DE00 that is 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, code);
        return true;
    }

    bool ReadString(std::string& out) {
        ++at_;  // the opening quote
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"') return ++at_, true;
            // Raw control characters, line breaks included, are only accepted as escapes.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c == '\\') {
                ++at_;
                if (!ReadEscape(out)) return false;
                continue;
            }
            // Copies a whole sequence at a time, so the cursor always stands on the start of a
            // character, and a continuation byte is never mistaken for one.
            const std::size_t length = Utf8SequenceAt(text_, at_);
            if (length == 0) return false;
            out.append(text_.substr(at_, length));
            at_ += length;
        }
        return false;
    }

    // Demands at least one digit, which is what rejects "-", "1." and "1e".
    bool ReadDigits() {
        const std::size_t start = at_;
        while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
        return at_ > start;
    }

    bool ReadNumber(Value& out) {
        const std::size_t start = at_;
        if (IsAt('-')) ++at_;
        // A leading zero stands alone: "01" ends after the 0, and the caller then fails on the 1.
        if (IsAt('0')) {
            ++at_;
        } else if (!ReadDigits()) {
            return false;
        }
        bool isInteger = true;
        if (IsAt('.')) {
            ++at_;
            if (!ReadDigits()) return false;
            isInteger = false;
        }
        if (IsAt('e') || IsAt('E')) {
            ++at_;
            if (IsAt('+') || IsAt('-')) ++at_;
            if (!ReadDigits()) return false;
            isInteger = false;
        }
        out.kind_ = Value::Kind::kNumber;
        // from_chars works on the exact range and needs no terminator. 9223372036854775808 is one
        // too large for 64 bits, so it stays a number but not a whole one; "1.0" and "1e2" never
        // get this far.
        if (isInteger) {
            const char* first = text_.data() + start;
            const char* last = text_.data() + at_;
            const auto [end, error] = std::from_chars(first, last, out.whole_);
            out.isWhole_ = error == std::errc{} && end == last;
        }
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

std::optional<std::int64_t> Value::WholeNumber() const {
    if (kind_ != Kind::kNumber || !isWhole_) return std::nullopt;
    return whole_;
}

// Searches from the back so that the last duplicate wins. The result points into this Value and is
// good only as long as it lives unchanged.
const Value* Value::Find(std::string_view name) const {
    for (auto it = fields_.rbegin(); it != fields_.rend(); ++it) {
        if (it->name == name) return &it->value;
    }
    return nullptr;
}

std::optional<Value> Read(std::string_view text) {
    Value value;
    if (!Reader(text).ReadDocument(value)) return std::nullopt;
    return value;
}

Value Parse(std::string_view text) {
    std::optional<Value> value = Read(text);
    // A null Value has no fields, so lookups on a failed parse simply find nothing. Callers that
    // must tell bad text from a literal null use Read.
    return value ? std::move(*value) : Value{};
}

const Value* Member(const Value& object, std::string_view name) { return object.Find(name); }

std::optional<std::int64_t> WholeNumber(const Value& object, std::string_view name) {
    const Value* v = object.Find(name);
    return v != nullptr ? v->WholeNumber() : std::nullopt;
}

std::optional<std::string> String(const Value& object, std::string_view name) {
    const Value* v = object.Find(name);
    if (v == nullptr || !v->IsString()) return std::nullopt;
    return v->String();
}

// Missing, of another type and truly empty all look alike here; String keeps them apart.
std::string Text(const Value& object, std::string_view name) { return String(object, name).value_or(std::string{}); }

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0) {
            // U+FFFD in UTF-8. Moving on by one byte gives a mark for each bad byte: a lone E2 82
            // at the end becomes two.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

void Writer::Separate() {
    // The last character written tells whether a comma is due: none at the start, after an opening
    // bracket or after a key's colon. Text inside strings cannot mislead it, as a finished string
    // ends in a quote. Nesting is not tracked, so callers must pair each Begin with its End and
    // put a Key before each value in an object.
    if (!out_.empty() && out_.back() != '[' && out_.back() != '{' && out_.back() != ':') out_ += ',';
}

void Writer::Quote(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    for (const char c : ValidUtf8(text)) {
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out_ += "\\u00";
                    out_ += kHex[(c >> 4) & 0xF];
                    out_ += kHex[c & 0xF];
                } else {
                    out_ += c;
                }
        }
    }
    out_ += '"';
}

Writer& Writer::Key(std::string_view name) {
    Separate();
    Quote(name);
    // The colon also keeps Separate from putting a comma before the value that follows.
    out_ += ':';
    return *this;
}

Writer& Writer::Text(std::string_view text) {
    Separate();
    Quote(text);
    return *this;
}

Writer& Writer::Number(std::int64_t n) {
    Separate();
    // Covers the full 64-bit range, which Reader takes back as whole numbers.
    out_ += std::to_string(n);
    return *this;
}

}  // namespace mt::json
