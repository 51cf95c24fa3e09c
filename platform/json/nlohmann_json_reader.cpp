#include "platform/json/nlohmann_json_reader.hpp"

#include <cstdint>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/number_format.hpp"

namespace cruscotto {

namespace {

// Walks the input for the parser and remembers how far it has read: the SAX interface gives
// no text for integers, so the text is cut from the input at the point the parser reports one.
class TrackedInput {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackedInput(const char* at, const char** reached) : at_(at), reached_(reached) {}
    reference operator*() const { return *at_; }
    TrackedInput& operator++() {
        *reached_ = ++at_;
        return *this;
    }
    TrackedInput operator++(int) {
        TrackedInput before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackedInput& other) const { return at_ == other.at_; }

private:
    const char* at_;
    const char** reached_;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class TreeBuilder {
public:
    using Json = nlohmann::json;

    TreeBuilder(const char* begin, const char* const* reached, std::size_t maxDepth)
        : begin_(begin), reached_(reached), maxDepth_(maxDepth) {}

    bool null() { return place(JsonValue::scalar(JsonValue::Kind::literal, "null")); }
    bool boolean(bool v) {
        return place(JsonValue::scalar(JsonValue::Kind::literal, v ? "true" : "false"));
    }
    bool number_integer(Json::number_integer_t v) {
        return integer(v == 0 ? "0" : numbers::integer(v), v == 0);
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        // Beyond the signed range there is nothing to compare with; the grammar check remains.
        if (v > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return integer({}, false);
        return integer(numbers::integer(std::int64_t(v)), v == 0);
    }
    bool number_float(Json::number_float_t, const std::string& text) {
        return place(JsonValue::scalar(JsonValue::Kind::number, text));
    }
    bool string(std::string& v) {
        return place(JsonValue::scalar(JsonValue::Kind::string, std::move(v)));
    }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(JsonValue::object()); }
    bool key(std::string& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JsonValue::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at ..." reads better without the tag.
        if (auto tag = what.find("] "); what.starts_with("[json.") && tag != std::string::npos)
            what.erase(0, tag + 2);
        error = what;
        return false;
    }

    JsonValue root;
    std::string error;

private:
    bool place(JsonValue v, bool container = false) {
        if (container && stack_.size() >= maxDepth_) {
            error = "nested deeper than " + numbers::integer(std::int64_t(maxDepth_)) + " levels";
            return false;
        }
        JsonValue* slot = nullptr;
        if (stack_.empty()) {
            root = std::move(v);
            slot = &root;
        } else if (stack_.back()->kind() == JsonValue::Kind::object) {
            slot = &stack_.back()->add(std::move(key_), std::move(v));
        } else {
            slot = &stack_.back()->append(std::move(v));
        }
        // Only the last member of each open container grows, so these pointers stay valid.
        if (container) stack_.push_back(slot);
        return true;
    }
    bool open(JsonValue v) { return place(std::move(v), true); }
    bool close() {
        stack_.pop_back();
        return true;
    }

    // The parser has read the integer and one character after it (none at the end of the
    // input); the integer's text ends there and begins after the separator before it.
    bool integer(const std::string& expected, bool zero) {
        const char* end = *reached_;
        if (end > begin_ && !isDigit(end[-1])) --end;
        const char* start = end;
        while (start > begin_ && (isDigit(start[-1]) || start[-1] == '-')) --start;
        std::string text(start, end);
        bool wellFormed = !text.empty();
        std::string_view digits = text;
        if (digits.starts_with('-')) digits.remove_prefix(1);
        wellFormed = wellFormed && !digits.empty() && (digits == "0" || digits[0] != '0');
        for (char c : digits) wellFormed = wellFormed && isDigit(c);
        bool matches = expected.empty() || text == expected || (zero && text == "-0");
        if (!wellFormed || !matches) {
            error = "the text of a number was lost while reading";
            return false;
        }
        return place(JsonValue::scalar(JsonValue::Kind::number, std::move(text)));
    }

    const char* begin_;
    const char* const* reached_;
    std::size_t maxDepth_;
    std::vector<JsonValue*> stack_;
    std::string key_;
};

}  // namespace

JsonReading NlohmannJsonReader::read(std::string_view text) const {
    const char* reached = text.data();
    TreeBuilder builder(text.data(), &reached, maxDepth_);
    bool ok =
        nlohmann::json::sax_parse(TrackedInput(text.data(), &reached),
                                  TrackedInput(text.data() + text.size(), &reached), &builder);
    JsonReading result;
    if (ok) {
        result.root = std::move(builder.root);
    } else {
        result.error = builder.error.empty() ? "not JSON" : builder.error;
    }
    return result;
}

}  // namespace cruscotto
