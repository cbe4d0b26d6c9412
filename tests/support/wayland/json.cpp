/*
 * Parses JSON text into a Json tree with a recursive-descent reader that holds a reference to the
 * text and an offset into it. Every error goes to harness_failure with the offset reached. The
 * accessors return a caller's fallback when the kind differs, and a missing member yields one
 * shared default Json, so lookups can be chained without checks.
 */
#include "json.h"

#include <cstdlib>

#include "harness_common.h"

namespace window_test {

// A recursive-descent reader over the whole text.
class JsonReader {
public:
    // Keeps only a reference: the text must outlive the reader, as the argument of parse does.
    explicit JsonReader(const std::string& text) : text_(text) {}

    // Exactly one value, optionally followed by whitespace; anything after it fails.
    Json document() {
        Json value = read_value();
        skip_space();
        if (at_ < text_.size()) {
            fail("text after the value");
        }
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        harness_failure("malformed JSON at offset " + std::to_string(at_) + ": " + what);
    }

    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }

    // Consumes one char and fails at the end, so callers need no bounds check of their own.
    char next() {
        if (at_ >= text_.size()) {
            fail("unexpected end");
        }
        return text_[at_++];
    }

    // Checks char by char from the current offset; "nul" fails at the end of the text, and "trueX"
    // passes here but fails on the char after.
    void expect_word(const char* word) {
        for (const char* c = word; *c != '\0'; ++c) {
            if (next() != *c) {
                fail(std::string("expected ") + word);
            }
        }
    }

    Json read_value() {
        skip_space();
        Json value;
        if (at_ >= text_.size()) {
            fail("no value");
        }
        // The first char picks the kind; null keeps the Json as default-constructed.
        switch (text_[at_]) {
        case '{':
            value.kind_ = Json::Kind::Object;
            read_members(value);
            break;
        case '[':
            value.kind_ = Json::Kind::Array;
            read_items(value);
            break;
        case '"':
            value.kind_ = Json::Kind::String;
            value.string_ = read_string();
            break;
        case 't':
            expect_word("true");
            value.kind_ = Json::Kind::Boolean;
            value.boolean_ = true;
            break;
        case 'f':
            expect_word("false");
            value.kind_ = Json::Kind::Boolean;
            break;
        case 'n':
            expect_word("null");
            break;
        default: {
            const char* start = text_.c_str() + at_;
            char* end = nullptr;
            // strtod takes as long a number as it can and the offset moves past it: in "12,3" only
            // "12" is read and at_ advances 2.
            value.number_ = std::strtod(start, &end);
            if (end == start) {
                fail("not a value");
            }
            value.kind_ = Json::Kind::Number;
            at_ += static_cast<std::size_t>(end - start);
        }
        }
        return value;
    }

    void read_members(Json& object) {
        ++at_;  // {
        skip_space();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return;
        }
        for (;;) {
            skip_space();
            if (at_ >= text_.size() || text_[at_] != '"') {
                fail("expected a member name");
            }
            std::string name = read_string();
            skip_space();
            if (next() != ':') {
                fail("expected ':'");
            }
            // Members keep text order, duplicates included; operator[] finds the first.
            object.members_.emplace_back(std::move(name), read_value());
            skip_space();
            const char c = next();
            if (c == '}') {
                return;
            }
            if (c != ',') {
                fail("expected ',' or '}'");
            }
        }
    }

    void read_items(Json& array) {
        ++at_;  // [
        skip_space();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return;
        }
        for (;;) {
            array.items_.push_back(read_value());
            skip_space();
            const char c = next();
            if (c == ']') {
                return;
            }
            if (c != ',') {
                fail("expected ',' or ']'");
            }
        }
    }

    // Four hex digits of either case, most significant first: "00e9" gives 0xE9.
    unsigned hex4() {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = next();
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                fail("bad \\u escape");
            }
        }
        return value;
    }

    // Standard UTF-8: 0xE9 becomes 0xC3 0xA9 (0xC0 | 3, then 0x80 | 0x29).
    static void append_utf8(std::string& out, unsigned code) {
        auto byte = [&](unsigned value) { out.push_back(static_cast<char>(value)); };
        if (code < 0x80) {
            byte(code);
        } else if (code < 0x800) {
            byte(0xC0 | (code >> 6));
            byte(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            byte(0xE0 | (code >> 12));
            byte(0x80 | ((code >> 6) & 0x3F));
            byte(0x80 | (code & 0x3F));
        } else {
            byte(0xF0 | (code >> 18));
            byte(0x80 | ((code >> 12) & 0x3F));
            byte(0x80 | ((code >> 6) & 0x3F));
            byte(0x80 | (code & 0x3F));
        }
    }

    std::string read_string() {
        ++at_;  // "
        std::string out;
        for (;;) {
            const char c = next();
            if (c == '"') {
                return out;
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            const char escaped = next();
            switch (escaped) {
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                unsigned code = hex4();
                // A character beyond the first plane comes as a pair of surrogates.
                if (code >= 0xD800 && code < 0xDC00 && at_ + 1 < text_.size() &&
                    text_[at_] == '\\' && text_[at_ + 1] == 'u') {
                    at_ += 2;
                    code = 0x10000 + ((code - 0xD800) << 10) + (hex4() - 0xDC00);
                }
                append_utf8(out, code);
                break;
            }
            // Any other escaped char stands for itself.
            default:  // " \ and /
                out.push_back(escaped);
            }
        }
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

Json Json::parse(const std::string& text) {
    return JsonReader(text).document();
}

// A value of another kind gives the fallback: number(0) on a string is 0.
bool Json::boolean(bool otherwise) const {
    return kind_ == Kind::Boolean ? boolean_ : otherwise;
}

double Json::number(double otherwise) const {
    return kind_ == Kind::Number ? number_ : otherwise;
}

const std::string& Json::string() const {
    return string_;
}

// Linear search for the first member of that name; a miss, or a non-object, returns the static
// default.
const Json& Json::operator[](const std::string& name) const {
    static const Json none;
    for (const auto& [member, value] : members_) {
        if (member == name) {
            return value;
        }
    }
    return none;
}

}  // namespace window_test
