#pragma once
// Location service of the headless runtime: reading, status, fix and the user's switch are set
// by the script; start requests are counted.
#include <vector>

#include "platform/location_service.hpp"

namespace cruscotto {

class ScriptedLocation final : public LocationService {
public:
    bool enabled = true;
    LocationStatus currentStatus = LocationStatus::stopped;
    LocationReading reading;
    // A current fix unless the script says it is lost, so that a script that never speaks of
    // the fix sees every reading as one.
    bool fixCurrent = true;
    struct StartRequest {
        float accuracy, distance;
    };
    std::vector<StartRequest> startRequests;

    bool isEnabledByUser() override { return enabled; }
    void start(float accuracy, float distance) override {
        startRequests.push_back({accuracy, distance});
    }
    LocationStatus status() override { return currentStatus; }
    LocationReading lastReading() override { return reading; }
    bool hasCurrentFix() override { return fixCurrent; }
};

}  // namespace cruscotto
