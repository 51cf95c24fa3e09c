#pragma once
// The location backend the config asks for: gpsd, a replayed track or a fixed position.
#include <memory>
#include <string>

#include "platform/app_config.hpp"
#include "platform/location_service.hpp"

namespace cruscotto {

// note tells what was chosen (and what a replay file held), for the program's log.
std::unique_ptr<LocationService> makeLocationService(const LocationConfig& config,
                                                     std::string& note);

}  // namespace cruscotto
