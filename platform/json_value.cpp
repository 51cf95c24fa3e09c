#include "platform/json_value.hpp"

namespace cruscotto {

// An object or an array built in memory, at place 0: its members or elements are values of
// any document. Trees are made only here and never const, so that the one value holding a
// tree may change it.
class JsonValue::Tree final : public JsonDocument {
public:
    explicit Tree(JsonKind kind) : kind_(kind) {}

    JsonKind kind(std::size_t) const override { return kind_; }
    std::string text(std::size_t) const override { return {}; }

    JsonValue member(std::size_t, std::string_view key) const override {
        // From the back, so that the last of two equal keys is the one read.
        for (auto it = objectMembers.rbegin(); it != objectMembers.rend(); ++it)
            if (it->first == key) return it->second;
        return {};
    }

    JsonValue element(std::size_t, std::size_t index) const override {
        return index < arrayElements.size() ? arrayElements[index] : JsonValue();
    }

    std::size_t size(std::size_t) const override {
        return kind_ == JsonKind::object ? objectMembers.size() : arrayElements.size();
    }

    std::vector<Member> members(std::size_t) const override { return objectMembers; }
    std::vector<JsonValue> elements(std::size_t) const override { return arrayElements; }

    std::vector<Member> objectMembers;
    std::vector<JsonValue> arrayElements;

private:
    JsonKind kind_;
};

JsonValue::JsonValue(std::shared_ptr<const JsonDocument> document, std::size_t place)
    : document_(std::move(document)), place_(place) {
    if (!document_) return;
    kind_ = document_->kind(place_);
    if (kind_ == Kind::string || kind_ == Kind::number || kind_ == Kind::literal)
        text_ = document_->text(place_);
}

JsonValue JsonValue::scalar(Kind kind, std::string text) {
    JsonValue v;
    v.kind_ = kind;
    v.text_ = std::move(text);
    return v;
}

JsonValue JsonValue::object() { return JsonValue(std::make_shared<Tree>(Kind::object), 0); }

JsonValue JsonValue::array() { return JsonValue(std::make_shared<Tree>(Kind::array), 0); }

JsonValue JsonValue::operator[](std::string_view key) const {
    return is(Kind::object) ? document_->member(place_, key) : JsonValue();
}

JsonValue JsonValue::operator[](std::size_t index) const {
    return is(Kind::array) ? document_->element(place_, index) : JsonValue();
}

std::size_t JsonValue::size() const {
    return is(Kind::object) || is(Kind::array) ? document_->size(place_) : 0;
}

std::vector<JsonValue::Member> JsonValue::members() const {
    return is(Kind::object) ? document_->members(place_) : std::vector<Member>();
}

std::vector<JsonValue> JsonValue::elements() const {
    return is(Kind::array) ? document_->elements(place_) : std::vector<JsonValue>();
}

JsonValue JsonValue::inMemory() const {
    if (!is(Kind::object) && !is(Kind::array)) return scalar(kind_, text_);
    JsonValue copy = kind_ == Kind::object ? object() : array();
    Tree& tree = copy.edited();
    if (kind_ == Kind::object)
        for (auto& [key, value] : members())
            tree.objectMembers.emplace_back(std::move(key), value.inMemory());
    else
        for (auto& element : elements()) tree.arrayElements.push_back(element.inMemory());
    return copy;
}

JsonValue::Tree& JsonValue::edited() {
    auto* tree = dynamic_cast<const Tree*>(document_.get());
    // A container in a reader's document or one that other values share is copied first. One
    // level is enough: members are values, and no value is edited inside another. A value
    // added to its own container finds it shared, so no tree ever holds itself.
    if (!tree || document_.use_count() > 1) {
        auto copy = std::make_shared<Tree>(kind_);
        if (kind_ == Kind::object)
            copy->objectMembers = members();
        else
            copy->arrayElements = elements();
        tree = copy.get();
        document_ = std::move(copy);
        place_ = 0;
    }
    return const_cast<Tree&>(*tree);
}

void JsonValue::add(std::string key, JsonValue value) {
    if (is(Kind::object)) edited().objectMembers.emplace_back(std::move(key), std::move(value));
}

void JsonValue::append(JsonValue value) {
    if (is(Kind::array)) edited().arrayElements.push_back(std::move(value));
}

void JsonValue::set(std::string_view key, JsonValue value) {
    if (!is(Kind::object)) return;
    auto& members = edited().objectMembers;
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (it->first == key) {
            it->second = std::move(value);
            return;
        }
    members.emplace_back(std::string(key), std::move(value));
}

}  // namespace cruscotto
