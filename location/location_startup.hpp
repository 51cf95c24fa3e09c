#pragma once
// The wait for the location service that the speedometer and the map tile run once at start:
// start request, up to twenty waits of a second while the service initializes, then the
// outcome logged in the instrument's own words.
#include <functional>

#include "platform/component.hpp"
#include "platform/location_service.hpp"
#include "platform/task.hpp"

namespace cruscotto::location {

enum class StartupVoice { speedometer, mapTile };

// onStarted receives the reading when the service counts as started (running or stopped).
Task runLocationStartup(Component& self, StartupVoice voice, int& maxWait,
                        std::function<void(const LocationReading&)> onStarted);

}  // namespace cruscotto::location
