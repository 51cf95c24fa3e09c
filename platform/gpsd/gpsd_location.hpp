#pragma once
// Location from gpsd through libgps, streamed as JSON and read each frame without waiting.
// Reconnects every two seconds while gpsd is away. Limit: gps_open connects synchronously,
// which returns at once on this machine (loopback) but would hold a frame on a distant host.
//
// Status mapping:
//   stopped       start() not asked for yet (or the user disabled location: then failed)
//   initializing  connected to gpsd, no fix yet (TPV mode 0 or 1, or no receiver attached)
//   running       the latest TPV has a 2D or 3D fix; the reading follows each one
//                 (back to initializing when no fix came for five seconds: receiver unplugged)
//   failed        the user disabled location, or the latest connection attempt to gpsd failed
//                 (retried while started; the next success goes back to initializing)
// A lost fix or connection keeps the last reading: it is the last known position. The fix is
// current while the latest TPV had a 2D or 3D fix and came less than three seconds ago (gpsd
// reports every second while a receiver delivers). A report whose position is out of range
// (LocationCheck) is dropped: reading, status and fix stay as they were. eph is the reading's
// horizontal error.
#include <chrono>
#include <memory>
#include <string>

#include "platform/common/location_check.hpp"
#include "platform/location_service.hpp"

struct gps_data_t;

namespace cruscotto {

class GpsdLocation final : public LocationService {
public:
    GpsdLocation(std::string host, std::string port, bool enabledByUser = true, Log* log = nullptr);
    ~GpsdLocation() override;
    GpsdLocation(const GpsdLocation&) = delete;
    GpsdLocation& operator=(const GpsdLocation&) = delete;

    bool isEnabledByUser() override { return enabled_; }
    void start(float desiredAccuracyMetres, float updateDistanceMetres) override;
    LocationStatus status() override { return status_; }
    LocationReading lastReading() override { return reading_; }
    bool hasCurrentFix() override;
    void poll() override;

    bool connected() const { return connected_; }
    long dropped() const { return check_.dropped(); }

private:
    using Clock = std::chrono::steady_clock;
    void connect();
    void disconnect();
    void take();

    std::string host_, port_;
    bool enabled_;
    bool started_ = false;
    bool connected_ = false;
    LocationStatus status_ = LocationStatus::stopped;
    LocationReading reading_;
    std::unique_ptr<gps_data_t> data_;
    LocationCheck check_;
    Clock::time_point nextAttempt_{};
    Clock::time_point lastFix_{};
    bool fixReported_ = false;  // the latest TPV had a 2D or 3D fix
};

}  // namespace cruscotto
