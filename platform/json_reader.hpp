#pragma once
// Reading JSON replies, every value as the text that stands in the reply: a number is its own
// text ("293.150" stays "293.150", "1e2" stays "1e2"), a string is unquoted with its escapes
// decoded, true, false and null are those words. Objects and arrays have no text of their own.
// A key or element that is missing, at any depth of a path, reads as the empty value, so
//   reply["weather"][0]["icon"].text()
// is "" whatever the reply lacks. A key that stands twice in one object means its last value.
//
// A value is a place in the document its reader made, which it shares: values are cheap to
// copy and keep the document alive. Readers keep the reply close to its own size (no tree of
// every value), so a lookup walks the members of the containers on its path.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cruscotto {

enum class JsonKind { missing, object, array, string, number, literal };

// A reply as its reader keeps it; places in it are the reader's own numbers.
class JsonDocument {
public:
    virtual ~JsonDocument() = default;
    virtual JsonKind kind(std::size_t place) const = 0;
    // The text of a string, number or literal.
    virtual std::string text(std::size_t place) const = 0;
    // The place of an object's member (the last of equal keys) or of an array's element.
    virtual std::optional<std::size_t> member(std::size_t object, std::string_view key) const = 0;
    virtual std::optional<std::size_t> element(std::size_t array, std::size_t index) const = 0;
    // Members of an object, elements of an array.
    virtual std::size_t size(std::size_t container) const = 0;
};

class JsonValue {
public:
    using Kind = JsonKind;

    // The missing value.
    JsonValue() = default;
    JsonValue(std::shared_ptr<const JsonDocument> document, std::size_t place);

    Kind kind() const { return kind_; }
    bool missing() const { return kind_ == Kind::missing; }
    // Empty for objects, arrays and missing values.
    const std::string& text() const { return text_; }

    // The member of an object, the element of an array; the missing value otherwise.
    JsonValue operator[](std::string_view key) const;
    JsonValue operator[](std::size_t index) const;
    std::size_t size() const;

private:
    std::shared_ptr<const JsonDocument> document_;
    std::size_t place_ = 0;
    Kind kind_ = Kind::missing;
    std::string text_;
};

struct JsonReading {
    // The missing value when the text is not JSON.
    JsonValue root;
    // Why the text is not JSON; empty when it is.
    std::string error;
};

class JsonReader {
public:
    virtual ~JsonReader() = default;
    virtual JsonReading read(std::string_view text) const = 0;
};

}  // namespace cruscotto
