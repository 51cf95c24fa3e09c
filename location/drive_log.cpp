/*
 * Turns the location service's readings into GPX text, at most one point a call. update() drops
 * readings that add nothing, then opens a drive, breaks the segment or works out speed and course
 * from the last logged point, and appends the point to buffered_. flush() hands that text to
 * tracksOut, whose presence start() checks before update() may do anything.
 */
#include "location/drive_log.hpp"

#include <cmath>

#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double earthRadius = 6371000;

double radians(double d) { return d * pi / 180; }

double metresBetween(const location::GpxPoint& a, const location::GpxPoint& b) {
    const double dLat = radians(b.latitude - a.latitude), dLon = radians(b.longitude - a.longitude);
    const double h = std::pow(std::sin(dLat / 2), 2) + std::cos(radians(a.latitude)) *
                                                           std::cos(radians(b.latitude)) *
                                                           std::pow(std::sin(dLon / 2), 2);
    return 2 * earthRadius * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

double courseFrom(const location::GpxPoint& a, const location::GpxPoint& b) {
    const double p1 = radians(a.latitude), p2 = radians(b.latitude);
    const double dLon = radians(b.longitude - a.longitude);
    const double y = std::sin(dLon) * std::cos(p2);
    const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dLon);
    // atan2 answers from -180 to 180; adding 360 and taking the rest makes due west 270 instead of
    // -90.
    return std::fmod(std::atan2(y, x) * 180 / pi + 360, 360);
}

// "2024-05-01_08-00-00.gpx": names sort as the drives began.
std::string fileName(const LocalTime& t) {
    using numbers::fixed;
    return fixed(t.year, "0000") + "-" + fixed(t.month, "00") + "-" + fixed(t.day, "00") + "_" +
           fixed(t.hour, "00") + "-" + fixed(t.minute, "00") + "-" + fixed(t.second, "00") + ".gpx";
}

}  // namespace

void DriveLog::describe(Fields& f) {
    f("drive", drive);
    f("points", points);
}

void DriveLog::start() { enabled_ = services().config().driveLog.enabled && services().tracksOut; }

// The receiver's own time where it dates its fixes; the clock's otherwise.
double DriveLog::pointTime() {
    const double stamp = services().location().lastReading().timestamp;
    if (stamp > 1e9) return stamp;
    return double(utcSeconds(services().clock().now()));
}

void DriveLog::update() {
    if (!enabled_) return;
    // Comes before the checks for a fix, so waiting points still go out while the fix is lost or
    // the car stands.
    if (!buffered_.empty() && time() - bufferedSince_ >= flushSeconds) flush();
    LocationService& service = services().location();
    if (!service.hasCurrentFix()) {
        fixLost_ = true;
        return;
    }
    const LocationReading r = service.lastReading();
    if (r.latitude == 0 && r.longitude == 0) return;
    location::GpxPoint p;
    p.utcSeconds = pointTime();
    p.latitude = r.latitude;
    p.longitude = r.longitude;
    // An altitude of exactly 0 counts as unknown, so such a point carries no elevation.
    if (r.altitude != 0) p.elevation = r.altitude;
    // An unchanged position leaves last_ alone, so the gap keeps growing through a stand.
    if (last_ && (float(last_->latitude) == r.latitude && float(last_->longitude) == r.longitude))
        return;
    const double gap = last_ ? p.utcSeconds - last_->utcSeconds : 0;
    // After this, gap is at least 1 whenever last_ is set, so the speed's division never meets
    // zero.
    if (last_ && gap < 1) return;
    TrackFiles& files = *services().tracksOut;
    const double journeyGap = services().config().trips.journeyGapHours * 3600;
    if (!last_ || gap >= journeyGap) {
        // The buffered text belongs to the drive under way and must go out before begin() opens
        // the next.
        flush();
        drive = fileName(services().clock().now());
        files.begin(drive, location::gpxOpening(p.utcSeconds), location::gpxClosing());
    } else if (fixLost_ || gap >= segmentGapSeconds) {
        if (buffered_.empty()) bufferedSince_ = time();
        buffered_ += location::gpxSegmentBreak();
    } else {
        p.speed = metresBetween(*last_, p) / gap;
        p.course = courseFrom(*last_, p);
    }
    fixLost_ = false;
    if (buffered_.empty()) bufferedSince_ = time();
    buffered_ += location::gpxPoint(p);
    last_ = p;
    ++points;
}

void DriveLog::flush() {
    if (buffered_.empty()) return;
    services().tracksOut->add(std::move(buffered_));
    // A moved-from string may hold anything; clear() makes the test for empty reliable.
    buffered_.clear();
}

}  // namespace cruscotto
