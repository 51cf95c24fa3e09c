#include "location/compass.hpp"

#include <cmath>

#include "engine/portable_math.hpp"
#include "engine/scene.hpp"
#include "location/location_math.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

void Compass::describe(Fields& f) {
    f("GPSIconIndicator", GPSIconIndicator);
    f("GPSPosTimer", GPSPosTimer);
    f("lat", lat);
    f("lon", lon);
    f("dir", dir);
}

void Compass::start() {
    if (!GPSIconIndicator) throw MissingObject("GPSIconIndicator is not set");
    GPSIconIndicatorRenderer = &GPSIconIndicator->requireRenderer();
    IndicatorColor = offColor;
    GPSIconIndicatorRenderer->material.color = IndicatorColor;
    services().location().start(10, 10);
    // Dashes until the first poll, not the zeros of a position nobody has read.
    showCoordinates();
}

void Compass::update() {
    GPSPositioningTimer();
    // Eased on every frame, not just on a poll: from 170 towards -170 the target becomes 190 and
    // the dial goes to 172.
    compassRotation = location::easeTowardsHeading(compassRotation, dir);
    const Vec3 own = object().eulerAngles();
    object().setLocalEulerAngles({own.x, compassRotation, own.z});
}

void Compass::GPSPositioningTimer() {
    if (location::pollTimerFires(GPSPostargetTimer, GPSPosTimer, deltaTime())) getPosition();
}

void Compass::getPosition() {
    LocationService& service = services().location();
    const LocationReading r = service.lastReading();
    lat = r.latitude;
    lon = r.longitude;
    // Compared as shown to four decimals: a smaller move is no move.
    const bool moved = numbers::fixed(lat, "00.0000") != numbers::fixed(old_lat, "00.0000") ||
                       numbers::fixed(lon, "00.0000") != numbers::fixed(old_lon, "00.0000");
    if (!GPSIconIndicatorRenderer) throw MissingObject("GPSIconIndicator has no renderer");
    if (lat == 0 && lon == 0) {
        GPSIconIndicatorRenderer->material.color = offColor;
    } else if (!service.hasCurrentFix()) {
        // The last known position stays on the texts; the mark says it is not current.
        GPSIconIndicatorRenderer->material.color = offColor;
    } else if (moved || r.horizontalAccuracy > 0) {
        // With a known error the gate judges every reading (it must see the wander to know the
        // car stands), and a move is one that leaves the error rather than the fourth decimal.
        const auto move = course.judge(old_lat, old_lon, lat, lon, r.horizontalAccuracy, time());
        if (move == location::CourseGate::Move::course)
            dir = portable::atan2(lon - old_lon, lat - old_lat) * (-57.29578f);
        if (move != location::CourseGate::Move::within) {
            old_lat = lat;
            old_lon = lon;
        }
        GPSIconIndicatorRenderer->material.color = onColor;
    } else {
        // A fix come back where it was lost.
        GPSIconIndicatorRenderer->material.color = onColor;
    }
    showCoordinates();
}

void Compass::showCoordinates() {
    const bool none = lat == 0 && lon == 0;
    scene().require("TxtLat").requireTextMesh().text =
        none ? std::string(noPosition) : DecimalToDMS(lat) + (lat < 0 ? " S" : " N");
    scene().require("TxtLon").requireTextMesh().text =
        none ? std::string(noPosition) : DecimalToDMS(lon) + (lon < 0 ? " W" : " E");
}

std::string Compass::DecimalToDMS(float v) {
    // Each remainder times 60 gives the next part: 12.2578125 leaves 15.46875 minutes, then 28.125
    // seconds, then 1 tenth, so "12 15 28,01".
    const float d = std::floor(v);
    const float f = (v - d) * 60;
    const float m = std::floor(f);
    const float g = (f - m) * 60;
    const float s = std::floor(g);
    const float t = std::floor((g - s) * 10);
    return numbers::fixed(d, "###") + " " + numbers::fixed(m, "00") + " " +
           numbers::fixed(s, "00") + "," + numbers::fixed(t, "00");
}

}  // namespace cruscotto
