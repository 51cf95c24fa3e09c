#pragma once
// The units the speedometer and the odometer show, after the config: km/h and km, or mph and
// miles. Speeds are computed in km/h and distances kept in metres whatever is shown.
#include <string_view>

#include "platform/app_config.hpp"

namespace cruscotto::location {

struct SpeedUnits {
    std::string_view speedSuffix;     // after the speed digits
    std::string_view distanceSuffix;  // after the odometer digits
    float perKmh;                     // shown speed for 1 km/h
    double metresPerUnit;             // metres in one shown unit of distance
    float dialEnd;                    // the top of the dial's scale, in shown speed
};

inline SpeedUnits speedUnits(UnitsConfig::Speed speed) {
    if (speed == UnitsConfig::Speed::mph) return {" mph", " mi", 1 / 1.609344f, 1609.344, 80};
    return {" Km/h", " Km", 1, 1000, 130};
}

}  // namespace cruscotto::location
