#pragma once
// The device location service: the four operations the instruments rely on, and whether the
// latest reading is a current fix.

namespace cruscotto {

enum class LocationStatus { stopped, initializing, running, failed };

struct LocationReading {
    float latitude = 0, longitude = 0;  // degrees, positive north and east; 0, 0 before a fix
    float altitude = 0;                 // metres
    // The fix's horizontal error in metres where the backend knows it; 0 when it does not.
    float horizontalAccuracy = 0;
    double timestamp = 0;  // seconds
};

class LocationService {
public:
    virtual ~LocationService() = default;
    virtual bool isEnabledByUser() = 0;
    // Asks the service to start delivering readings; returns at once.
    virtual void start(float desiredAccuracyMetres, float updateDistanceMetres) = 0;
    virtual LocationStatus status() = 0;
    virtual LocationReading lastReading() = 0;
    // Whether lastReading() is a current fix. Without one it is the last known position (or
    // zeros): where the device was, not where it is.
    virtual bool hasCurrentFix() = 0;
    // Moves the backend along without blocking; the engine calls it once per frame.
    virtual void poll() {}

    // A receiver that has reported no fix for this long has no current fix (hasCurrentFix).
    static constexpr double fixGoesStaleSeconds = 3;
};

}  // namespace cruscotto
