#pragma once
// A JSON value as the text that stands in the document: a number is its own text ("293.150"
// stays "293.150", "1e2" stays "1e2"), a string is unquoted with its escapes decoded, true,
// false and null are those words. Objects and arrays have no text of their own. A key or
// element that is missing, at any depth of a path, reads as the empty value, so
//   reply["weather"][0]["icon"].text()
// is "" whatever the reply lacks. A key that stands twice in one object means its last value.
//
// A value is a place in a document, which it shares: values are cheap to copy and keep their
// document alive. A reader's document stays close to the text's own size (no tree of every
// value), so a lookup walks the members on its path; inMemory() is for values read many times.
// Objects and arrays built or edited in memory are documents of their own, one container
// each, whose members may be values of any document. Editing a value never changes a copy of
// it: it edits its own container, made first unless the value alone holds one. A value and
// its copies belong to one thread.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cruscotto {

enum class JsonKind { missing, object, array, string, number, literal };

class JsonDocument;

class JsonValue {
public:
    using Kind = JsonKind;
    using Member = std::pair<std::string, JsonValue>;

    // The missing value.
    JsonValue() = default;
    JsonValue(std::shared_ptr<const JsonDocument> document, std::size_t place);
    static JsonValue scalar(Kind kind, std::string text);
    // Empty, to be filled with add and append.
    static JsonValue object();
    static JsonValue array();

    Kind kind() const { return kind_; }
    bool missing() const { return kind_ == Kind::missing; }
    // Empty for objects, arrays and missing values.
    const std::string& text() const { return text_; }

    // The member of an object, the element of an array; the missing value otherwise.
    JsonValue operator[](std::string_view key) const;
    JsonValue operator[](std::size_t index) const;
    std::size_t size() const;
    // Every member of an object in document order, a key that stands twice included; every
    // element of an array. Empty for other values.
    std::vector<Member> members() const;
    std::vector<JsonValue> elements() const;
    // The value with every container in it built in memory: lookups no longer walk the
    // reader's document, which it no longer holds.
    JsonValue inMemory() const;

    // A member at the end of an object, an element at the end of an array.
    void add(std::string key, JsonValue value);
    void append(JsonValue value);
    // The member key of an object set to value (its last, when it stands twice), or added.
    // Edits of any other kind of value leave it as it is.
    void set(std::string_view key, JsonValue value);

private:
    class Tree;

    bool is(Kind kind) const { return kind_ == kind && document_; }
    Tree& edited();

    std::shared_ptr<const JsonDocument> document_;
    std::size_t place_ = 0;
    Kind kind_ = Kind::missing;
    std::string text_;
};

// A document as it is kept; places in it are the document's own numbers.
class JsonDocument : public std::enable_shared_from_this<JsonDocument> {
public:
    virtual ~JsonDocument() = default;
    virtual JsonKind kind(std::size_t place) const = 0;
    // The text of a string, number or literal.
    virtual std::string text(std::size_t place) const = 0;
    // An object's member (the last of equal keys), an array's element; missing otherwise.
    virtual JsonValue member(std::size_t object, std::string_view key) const = 0;
    virtual JsonValue element(std::size_t array, std::size_t index) const = 0;
    // Members of an object, elements of an array.
    virtual std::size_t size(std::size_t container) const = 0;
    virtual std::vector<JsonValue::Member> members(std::size_t object) const = 0;
    virtual std::vector<JsonValue> elements(std::size_t array) const = 0;

protected:
    JsonValue at(std::size_t place) const { return JsonValue(shared_from_this(), place); }
};

}  // namespace cruscotto
