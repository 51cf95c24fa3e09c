#pragma once
// A trip meter beside the odometer: trip A, or trip B, the journey (location/trip_book.hpp), as
// the speedometer on "TACHIMETRO" counts them. A long press (as long as an app button's) sets
// trip A back to zero; B starts anew by itself. Units as the speedometer shows them.
#include "engine/component.hpp"
#include "location/trip_book.hpp"

namespace cruscotto {

class TripMeter : public Component {
public:
    static constexpr std::string_view kind = "TripMeter";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;
    void pressed() override;
    void released() override;

    // Called by the speedometer whenever the trips change.
    void show(const location::TripBook& trips);

    // The trip as it stands (what the texts show).
    double distanceMetres = 0;
    double drivingSeconds = 0;
    float averageSpeedKmh = 0;
    float maxSpeedKmh = 0;
    // Trip B: reset by a long stand, not by a press.
    bool journey = false;
    // The distance and the time moving, large; the average and the top speed, small.
    SceneObject* distanceText = nullptr;
    SceneObject* timeText = nullptr;
    SceneObject* detailText = nullptr;
    // The hold that resets trip A: an app button's long press.
    float timeDelayThreshold = 1.0f;

private:
    bool held_ = false;
    float heldSince_ = 0;
};

}  // namespace cruscotto
