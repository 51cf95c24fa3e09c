#include "platform/gpsd/gpsd_location.hpp"

#include <gps.h>

#include <cmath>

namespace cruscotto {

namespace {
constexpr auto retryEvery = std::chrono::seconds(2);
// gpsd reports once a second at least while a receiver delivers. A fix stops being current
// sooner (LocationService::fixGoesStaleSeconds); the status says the receiver is searching again
// only after this long without one.
constexpr auto initializingAfterNoFix = std::chrono::seconds(5);
// A frame reads what has arrived, but never more than this many reports.
constexpr int maxReportsPerPoll = 64;
}  // namespace

GpsdLocation::GpsdLocation(std::string host, std::string port, bool enabledByUser, Log* log)
    : host_(std::move(host)),
      port_(std::move(port)),
      enabled_(enabledByUser),
      data_(std::make_unique<gps_data_t>()),
      check_("gpsd", log) {}

GpsdLocation::~GpsdLocation() { disconnect(); }

void GpsdLocation::start(float, float) {
    // gpsd reports every fix; the accuracy and distance asked for change nothing here.
    if (!enabled_) {
        status_ = LocationStatus::failed;
        return;
    }
    if (started_) return;
    started_ = true;
    connect();
}

void GpsdLocation::connect() {
    nextAttempt_ = Clock::now() + retryEvery;
    *data_ = gps_data_t{};
    if (gps_open(host_.c_str(), port_.c_str(), data_.get()) != 0) {
        status_ = LocationStatus::failed;
        return;
    }
    connected_ = true;
    if (gps_stream(data_.get(), WATCH_ENABLE | WATCH_JSON, nullptr) < 0) {
        disconnect();
        status_ = LocationStatus::failed;
        return;
    }
    status_ = LocationStatus::initializing;
}

void GpsdLocation::disconnect() {
    if (!connected_) return;
    gps_close(data_.get());
    connected_ = false;
}

void GpsdLocation::poll() {
    if (!started_) return;
    if (!connected_) {
        if (Clock::now() >= nextAttempt_) connect();
        return;
    }
    for (int i = 0; i < maxReportsPerPoll && gps_waiting(data_.get(), 0); ++i) {
        if (gps_read(data_.get(), nullptr, 0) < 0) {
            // gpsd went away: try again shortly, keep the last position meanwhile.
            disconnect();
            status_ = LocationStatus::initializing;
            nextAttempt_ = Clock::now() + retryEvery;
            return;
        }
        take();
    }
    if (status_ == LocationStatus::running && Clock::now() - lastFix_ > initializingAfterNoFix)
        status_ = LocationStatus::initializing;
}

bool GpsdLocation::hasCurrentFix() {
    return fixReported_ &&
           Clock::now() - lastFix_ < std::chrono::duration<double>(fixGoesStaleSeconds);
}

void GpsdLocation::take() {
    const gps_data_t& d = *data_;
    if (!(d.set & MODE_SET)) return;
    const gps_fix_t& f = d.fix;
    if (f.mode < MODE_2D || !(d.set & LATLON_SET)) {
        // The receiver says it has no fix: it is lost now, not in three seconds.
        fixReported_ = false;
        status_ = LocationStatus::initializing;
        return;
    }
    // Checked as doubles: 1e308 would be an infinity as a float.
    if (!check_.pass(f.latitude, f.longitude)) return;
    status_ = LocationStatus::running;
    fixReported_ = true;
    lastFix_ = Clock::now();
    reading_.latitude = float(f.latitude);
    reading_.longitude = float(f.longitude);
    if (f.mode >= MODE_3D && std::isfinite(f.altMSL)) reading_.altitude = float(f.altMSL);
    reading_.horizontalAccuracy = std::isfinite(f.eph) ? float(f.eph) : 0.0f;
    reading_.timestamp = double(f.time.tv_sec) + double(f.time.tv_nsec) * 1e-9;
}

}  // namespace cruscotto
