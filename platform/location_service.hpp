#pragma once
// The device location service: the four operations the instruments rely on.

namespace cruscotto {

enum class LocationStatus { stopped, initializing, running, failed };

struct LocationReading {
    float latitude = 0, longitude = 0;  // degrees, positive north and east; 0, 0 before a fix
    float altitude = 0;                 // metres
    float horizontalAccuracy = 0;       // metres
    double timestamp = 0;               // seconds
};

class LocationService {
public:
    virtual ~LocationService() = default;
    virtual bool isEnabledByUser() = 0;
    // Asks the service to start delivering readings; returns at once.
    virtual void start(float desiredAccuracyMetres, float updateDistanceMetres) = 0;
    virtual LocationStatus status() = 0;
    virtual LocationReading lastReading() = 0;
    // Moves the backend along without blocking; the engine calls it once per frame.
    virtual void poll() {}
};

}  // namespace cruscotto
