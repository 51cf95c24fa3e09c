#pragma once
// A field the viewer sees (a material's colour, a text, the ambient light). Assigning a value
// that differs from the one held moves the visible revision on (platform/visible_revision.hpp);
// assigning the same value again, as an easing that has settled or a text set to what it
// already says does every frame, changes nothing. It reads as the value it holds.
#include <utility>

#include "platform/visible_revision.hpp"

namespace cruscotto {

template <class T>
class Visible {
public:
    Visible() = default;
    Visible(T value) : value_(std::move(value)) {}
    Visible(const Visible&) = default;
    Visible& operator=(const Visible& other) { return *this = other.value_; }
    Visible& operator=(T value) {
        if (!(value_ == value)) {
            value_ = std::move(value);
            noteVisibleChange();
        }
        return *this;
    }

    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    // Members of the value (text->size()), or of what a pointer points to (texture->name()).
    const T* operator->() const requires(!requires(const T& t) { t.operator->(); }) {
        return &value_;
    }
    const T& operator->() const requires requires(const T& t) { t.operator->(); }
    { return value_; }
    explicit operator bool() const requires requires(const T& t) { t.operator->(); }
    { return bool(value_); }

    friend bool operator==(const Visible& a, const Visible& b) { return a.value_ == b.value_; }
    friend bool operator==(const Visible& a, const T& b) { return a.value_ == b; }

private:
    T value_{};
};

}  // namespace cruscotto
