/*
 * Turns reply text into a JsonValue whose data stays in the text itself. read() first refuses NUL
 * bytes, then runs the SAX parser over the text with a Checker, and only when that pass succeeds
 * copies the text into a CheckedText. From then on a value is a byte offset into that copy, and
 * every lookup rescans the text from its container's offset. The scanning helpers rely on matched
 * brackets, closed strings and complete escapes, so a CheckedText must be built only from text the
 * parser has accepted.
 */
#include "platform/json/nlohmann_json_reader.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "text/number_format.hpp"

namespace cruscotto {

namespace {

// Checks the grammar and the nesting and keeps nothing.
class Checker {
public:
    using Json = nlohmann::json;

    explicit Checker(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    // JSON text has no binary values, so parsing it never raises this event; false would stop the
    // parse.
    bool binary(Json::binary_t&) { return false; }
    bool key(std::string&) { return true; }
    bool start_object(std::size_t) { return open(); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(); }
    bool end_array() { return close(); }
    // False ends the parse, and read() then takes the message from error.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at ..." reads better without the tag.
        if (auto tag = what.find("] "); what.starts_with("[json.") && tag != std::string::npos)
            what.erase(0, tag + 2);
        error = what;
        return false;
    }

    std::string error;

private:
    // The test comes before the count goes up, so exactly maxDepth_ containers may be open at
    // once: with 128, the 128th opens at depth_ 127 and the 129th is refused. Returning false
    // stops the parser without a parse_error call, so the message set here stays.
    bool open() {
        if (depth_ >= maxDepth_) {
            error = "nested deeper than " + numbers::integer(std::int64_t(maxDepth_)) + " levels";
            return false;
        }
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    std::size_t maxDepth_;
    std::size_t depth_ = 0;
};

// The first byte carries the length and the top bits, each later byte six bits more. 0x20ac takes
// the three-byte branch and gives e2 82 ac. c must be at most 0x10ffff.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

// A checked reply, walked where a lookup asks. Places are offsets of a value's first byte.
// The text is known to be JSON, so the walk trusts its grammar.
class CheckedText final : public JsonDocument {
public:
    // Copies the text, so the document does not depend on the caller's buffer.
    explicit CheckedText(std::string_view text) : text_(text) {}

    std::size_t root() const {
        std::size_t at = 0;
        if (std::string_view(text_).starts_with("\xef\xbb\xbf")) at = 3;  // the parser skips it
        return space(at);
    }

    // In checked text the first byte settles the kind; what is left for the default is a digit or
    // a minus sign.
    JsonKind kind(std::size_t at) const override {
        switch (text_[at]) {
            case '{':
                return JsonKind::object;
            case '[':
                return JsonKind::array;
            case '"':
                return JsonKind::string;
            case 't':
            case 'f':
            case 'n':
                return JsonKind::literal;
            default:
                return JsonKind::number;
        }
    }

    std::string text(std::size_t at) const override {
        if (text_[at] == '"') return unquoted(at);
        return text_.substr(at, after(at) - at);
    }

    // Walks the whole object even after a match, since a later equal key must replace the earlier
    // one.
    JsonValue member(std::size_t object, std::string_view key) const override {
        std::optional<std::size_t> found;
        each(object, [&](std::size_t name, std::size_t value) {
            if (sameString(name, key)) found = value;  // the last of equal keys wins
            return true;
        });
        // at() uses shared_from_this(), so the document must be owned by a shared_ptr, as read()
        // makes it.
        return found ? at(*found) : JsonValue();
    }

    JsonValue element(std::size_t array, std::size_t index) const override {
        std::optional<std::size_t> found;
        std::size_t i = 0;
        // The walk stops at the wanted index; an index past the end leaves found empty and gives
        // the missing value.
        each(array, [&](std::size_t, std::size_t value) {
            if (i++ != index) return true;
            found = value;
            return false;
        });
        return found ? at(*found) : JsonValue();
    }

    std::size_t size(std::size_t container) const override {
        std::size_t n = 0;
        // The comma expression counts, then yields true so that the walk goes on to the end.
        each(container, [&](std::size_t, std::size_t) { return ++n, true; });
        return n;
    }

    std::vector<JsonValue::Member> members(std::size_t object) const override {
        std::vector<JsonValue::Member> out;
        each(object, [&](std::size_t name, std::size_t value) {
            out.emplace_back(unquoted(name), at(value));
            return true;
        });
        return out;
    }

    std::vector<JsonValue> elements(std::size_t array) const override {
        std::vector<JsonValue> out;
        each(array, [&](std::size_t, std::size_t value) {
            out.push_back(at(value));
            return true;
        });
        return out;
    }

private:
    std::size_t space(std::size_t at) const {
        // The bound matters after a root value, where the text may end; the result can then be
        // text_.size().
        while (at < text_.size() &&
               (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\n' || text_[at] == '\r'))
            ++at;
        return at;
    }

    // Just past the string that opens at at.
    std::size_t afterString(std::size_t at) const {
        for (++at;; ++at) {
            if (text_[at] == '\\')
                ++at;
            else if (text_[at] == '"')
                return at + 1;
        }
    }

    // Just past the value that begins at at.
    std::size_t after(std::size_t at) const {
        const char c = text_[at];
        if (c == '"') return afterString(at);
        if (c == '{' || c == '[') {
            // One counter serves both bracket kinds, because the parser has already matched them.
            // Strings are skipped whole, so brackets inside them do not count. For {"a":[1]} at 0
            // the depth goes 1, 2, 1, 0 and the result is 9.
            int depth = 0;
            do {
                const char d = text_[at];
                if (d == '"') {
                    at = afterString(at);
                    continue;
                }
                if (d == '{' || d == '[') ++depth;
                if (d == '}' || d == ']') --depth;
                ++at;
            } while (depth > 0);
            return at;
        }
        // A number or literal has no closing mark of its own: it ends at a comma, bracket or
        // whitespace, or at the end of the text when it is the root.
        while (at < text_.size() && text_[at] != ',' && text_[at] != '}' && text_[at] != ']' &&
               text_[at] != ' ' && text_[at] != '\t' && text_[at] != '\n' && text_[at] != '\r')
            ++at;
        return at;
    }

    // Calls visit(name, value) for each member (name: where its key's string opens) or element
    // (name unused) until visit says stop.
    template <class Visit>
    void each(std::size_t container, Visit visit) const {
        const bool object = text_[container] == '{';
        std::size_t at = space(container + 1);
        // An empty container returns here, before visit could be handed its closing bracket as a
        // value.
        if (text_[at] == '}' || text_[at] == ']') return;
        for (;;) {
            std::size_t name = at;
            // For {"a": 1} at 0, name is 1, afterString gives 4 where the colon stands, and the
            // value is found at 6.
            if (object) at = space(space(afterString(at)) + 1);  // the key, then ':'
            if (!visit(name, at)) return;
            // Skips the value whatever visit did with it; what follows is a comma or the closing
            // bracket, which ends the walk.
            at = space(after(at));
            if (text_[at] != ',') return;
            at = space(at + 1);
        }
    }

    bool sameString(std::size_t at, std::string_view want) const {
        const std::size_t end = afterString(at);
        std::string_view raw(text_.data() + at + 1, end - at - 2);
        if (raw.find('\\') == std::string_view::npos) return raw == want;
        return unquoted(at) == want;
    }

    std::uint32_t hex4(std::size_t at) const {
        std::uint32_t v = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            const char c = text_[i];
            // Digits sort below letters in ASCII, and | 0x20 turns A-F into a-f. "00e9" gives 14 *
            // 16 + 9 = 233.
            v = v * 16 + std::uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return v;
    }

    std::string unquoted(std::size_t at) const {
        std::string out;
        for (++at; text_[at] != '"'; ++at) {
            if (text_[at] != '\\') {
                out += text_[at];
                continue;
            }
            switch (text_[++at]) {
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    // at stands on the u here. Adding 4 leaves it on the last digit, and the
                    // loop's own step moves past it.
                    std::uint32_t c = hex4(at + 1);
                    at += 4;
                    // The parser let through only whole surrogate pairs.
                    if (c >= 0xd800 && c <= 0xdbff) {
                        c = 0x10000 + ((c - 0xd800) << 10) + (hex4(at + 3) - 0xdc00);
                        at += 6;
                    }
                    appendUtf8(out, c);
                    break;
                }
                default:  // '"', '\\', '/'
                    out += text_[at];
            }
        }
        return out;
    }

    std::string text_;
};

}  // namespace

// A refusal returns with error set and root still the missing value; success leaves error empty.
JsonReading NlohmannJsonReader::read(std::string_view text) const {
    Checker checker(maxDepth_);
    JsonReading result;
    // The parser takes a NUL byte for the end of the text and would accept "null\0junk";
    // JSON never holds one, even inside a string.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        result.error = "a NUL byte at offset " + numbers::integer(std::int64_t(nul));
        return result;
    }
    // The parse is strict by default, so anything but whitespace after the first value is refused
    // too.
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &checker)) {
        result.error = checker.error.empty() ? "not JSON" : checker.error;
        return result;
    }
    auto document = std::make_shared<CheckedText>(text);
    // Taken before the next line, where document is moved from and arguments have no fixed order
    // of evaluation.
    const std::size_t root = document->root();
    result.root = JsonValue(std::move(document), root);
    return result;
}

}  // namespace cruscotto
