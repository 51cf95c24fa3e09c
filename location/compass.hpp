#pragma once
// The compass on "ComapssGear": polls the position every GPSPosTimer seconds, turns the dial to
// the course between successive positions, shows latitude and longitude in degrees, minutes,
// seconds and tenths (dashes while there is no position), and lights the GPS indicator once the
// position has moved, only while the fix is current.
#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "location/course_gate.hpp"

namespace cruscotto {

class Renderer;

class Compass : public Component {
public:
    static constexpr std::string_view kind = "Compass";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    void GPSPositioningTimer();
    void getPosition();
    // "42 30 00,00" for 42.5: degrees ("###"), minutes, seconds, "," and tenths ("00").
    static std::string DecimalToDMS(float value);
    // What the coordinate texts show while there is no position.
    static constexpr std::string_view noPosition = "-- -- --,--";

    SceneObject* GPSIconIndicator = nullptr;
    float GPSPosTimer = 2;
    float lat = 0, lon = 0;
    float dir = 0;

private:
    void showCoordinates();

    Renderer* GPSIconIndicatorRenderer = nullptr;
    Color IndicatorColor{0.5f, 0.5f, 0.5f, 1};
    Color offColor{0.2f, 0.2f, 0.2f, 1};
    Color onColor{1, 1, 1, 1};
    float GPSPostargetTimer = 2;
    float old_lat = 0, old_lon = 0;
    // No course from the first position, nor from a move within the reading's error.
    location::CourseGate course;
    float compassRotation = 0;
};

}  // namespace cruscotto
