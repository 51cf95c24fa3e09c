#pragma once
// One control of the now-playing widget: previous, play/pause or next, sent to the followed
// player when a press is released over it. The forward click plays when the control is sent.
#include <string>

#include "engine/component.hpp"

namespace cruscotto {

class MediaButton : public Component {
public:
    static constexpr std::string_view kind = "MediaButton";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void releasedOver() override;

    // The object that carries the MediaWidget.
    SceneObject* widget = nullptr;
    // "previous", "play-pause" or "next".
    std::string action;
};

}  // namespace cruscotto
