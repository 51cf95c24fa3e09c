#include "platform/json_reader.hpp"

namespace cruscotto {

JsonValue::JsonValue(std::shared_ptr<const JsonDocument> document, std::size_t place)
    : document_(std::move(document)), place_(place) {
    if (!document_) return;
    kind_ = document_->kind(place_);
    if (kind_ == Kind::string || kind_ == Kind::number || kind_ == Kind::literal)
        text_ = document_->text(place_);
}

JsonValue JsonValue::operator[](std::string_view key) const {
    if (kind_ != Kind::object) return {};
    auto place = document_->member(place_, key);
    return place ? JsonValue(document_, *place) : JsonValue();
}

JsonValue JsonValue::operator[](std::size_t index) const {
    if (kind_ != Kind::array) return {};
    auto place = document_->element(place_, index);
    return place ? JsonValue(document_, *place) : JsonValue();
}

std::size_t JsonValue::size() const {
    return kind_ == Kind::object || kind_ == Kind::array ? document_->size(place_) : 0;
}

}  // namespace cruscotto
