#pragma once
// The wait for the location service that the speedometer and the map tile run once at start:
// start request, up to twenty waits of a second while the service initializes, then the
// outcome logged in the instrument's own words. A base of both, so the task is a member of the
// component it belongs to.
#include "engine/component.hpp"
#include "engine/task.hpp"
#include "platform/location_service.hpp"

namespace cruscotto::location {

enum class StartupVoice { speedometer, mapTile };

class LocationStartupInstrument : public Component {
protected:
    Task LocationStartup(StartupVoice voice);
    // The service counts as started (running, or stopped) with this reading.
    virtual void locationStarted(const LocationReading& reading) { (void)reading; }

    int maxWait = 0;
};

}  // namespace cruscotto::location
