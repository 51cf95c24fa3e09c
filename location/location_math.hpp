#pragma once
// Arithmetic the location instruments share, in single precision as the instruments compute.
#include <cmath>

#include "engine/portable_math.hpp"

namespace cruscotto::location {

// Great-circle distance in metres (haversine, R = 6,371,000 m, k = 0.017453292).
inline float haversineMetres(float lat1, float lon1, float lat2, float lon2) {
    constexpr float k = 0.017453292f;
    constexpr float r = 6371000.0f;
    const float sLat = std::sin((lat2 - lat1) * k / 2);
    const float sLon = std::sin((lon2 - lon1) * k / 2);
    const float a = sLat * sLat + sLon * sLon * std::cos(lat1 * k) * std::cos(lat2 * k);
    return r * 2 * portable::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// A tenth of the remaining gap towards target, the short way round while within one turn.
inline float easeTowardsHeading(float current, float target) {
    float t = target;
    if (current > t + 180) t += 360;
    if (current < t - 180) t -= 360;
    return current + (t - current) * 0.1f;
}

// The position poll timer: counts down by the frame's duration and fires at 0 or below,
// starting again from the period (the overshoot is dropped).
inline bool pollTimerFires(float& countdown, float period, float deltaTime) {
    countdown -= deltaTime;
    if (countdown > 0) return false;
    countdown = period;
    return true;
}

}  // namespace cruscotto::location
