#pragma once
// A JSON value as the text that stands in the document: a number is its own text ("293.150"
// stays "293.150", "1e2" stays "1e2"), a string is unquoted with its escapes decoded, true,
// false and null are those words. Objects and arrays have no text of their own. A key or
// element that is missing, at any depth of a path, reads as the empty value, so
//   reply["weather"][0]["icon"].text()
// is "" whatever the reply lacks. A key that stands twice in one object means its last value.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cruscotto {

class JsonValue {
public:
    enum class Kind { missing, object, array, string, number, literal };
    using Member = std::pair<std::string, JsonValue>;

    JsonValue() = default;
    static JsonValue scalar(Kind kind, std::string text);
    static JsonValue object() { return JsonValue(Kind::object); }
    static JsonValue array() { return JsonValue(Kind::array); }

    Kind kind() const { return kind_; }
    bool missing() const { return kind_ == Kind::missing; }
    // Empty for objects, arrays and missing values.
    const std::string& text() const { return text_; }

    // The member of an object, the element of an array; the empty value otherwise.
    const JsonValue& operator[](std::string_view key) const;
    const JsonValue& operator[](std::size_t index) const;
    std::size_t size() const;
    // Every member as it stands in the document, a key that stands twice included.
    const std::vector<Member>& members() const { return members_; }
    const std::vector<JsonValue>& elements() const { return elements_; }

    // For readers building the tree: a member of an object, an element of an array.
    JsonValue& add(std::string key, JsonValue value);
    JsonValue& append(JsonValue value);
    // For those editing one: the member key set to value (its last, when it stands twice), or
    // added.
    JsonValue& set(std::string_view key, JsonValue value);

private:
    explicit JsonValue(Kind kind) : kind_(kind) {}

    Kind kind_ = Kind::missing;
    std::string text_;
    std::vector<Member> members_;
    std::vector<JsonValue> elements_;
};

}  // namespace cruscotto
