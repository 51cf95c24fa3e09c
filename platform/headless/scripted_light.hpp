#pragma once
// Light sensor of the headless runtime: no reading until the script gives one, then that one.
#include <optional>

#include "platform/light_sensor.hpp"

namespace cruscotto {

class ScriptedLight final : public LightSensor {
public:
    std::optional<double> lux() override { return reading; }
    std::optional<double> reading;
};

}  // namespace cruscotto
