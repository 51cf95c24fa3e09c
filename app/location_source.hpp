#pragma once
// The location backend the config asks for: gpsd, a replayed track or a fixed position.
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/app_config.hpp"
#include "platform/location_service.hpp"
#include "platform/log.hpp"

namespace cruscotto {

// A source that cannot work at all (a replay file that cannot be read): the program stops.
struct LocationSourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// note tells what was chosen (and what a replay file held), for the program's log; log takes
// the backend's own lines while it runs. Throws LocationSourceError, naming the key.
std::unique_ptr<LocationService> makeLocationService(const LocationConfig& config, Log& log,
                                                     std::string& note);

}  // namespace cruscotto
