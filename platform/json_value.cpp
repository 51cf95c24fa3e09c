#include "platform/json_value.hpp"

namespace cruscotto {

namespace {
const JsonValue& none() {
    static const JsonValue empty;
    return empty;
}
}  // namespace

JsonValue JsonValue::scalar(Kind kind, std::string text) {
    JsonValue v(kind);
    v.text_ = std::move(text);
    return v;
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    // From the back, so that the last of two equal keys is the one read.
    for (auto it = members_.rbegin(); it != members_.rend(); ++it)
        if (it->first == key) return it->second;
    return none();
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
    return index < elements_.size() ? elements_[index] : none();
}

std::size_t JsonValue::size() const {
    return kind_ == Kind::object ? members_.size() : elements_.size();
}

JsonValue& JsonValue::add(std::string key, JsonValue value) {
    members_.emplace_back(std::move(key), std::move(value));
    return members_.back().second;
}

JsonValue& JsonValue::append(JsonValue value) {
    elements_.push_back(std::move(value));
    return elements_.back();
}

JsonValue& JsonValue::set(std::string_view key, JsonValue value) {
    for (auto it = members_.rbegin(); it != members_.rend(); ++it)
        if (it->first == key) return it->second = std::move(value);
    return add(std::string(key), std::move(value));
}

}  // namespace cruscotto
