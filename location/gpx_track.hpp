#pragma once
// The drive log's GPX 1.1 text: a track of segments of points, each with its time (UTC), its
// elevation where known, and its speed (m/s) and course (degrees from north) in Garmin's
// TrackPointExtension (v2), which map tools read.
#include <optional>
#include <string>

namespace cruscotto::location {

struct GpxPoint {
    double utcSeconds = 0;
    double latitude = 0, longitude = 0;
    std::optional<double> elevation;
    std::optional<double> speed, course;
};

// Up to the first segment's opening; the drive's start names the track.
std::string gpxOpening(double startUtc);
std::string gpxPoint(const GpxPoint& p);
// Ends the segment under way and opens the next.
std::string gpxSegmentBreak();
std::string gpxClosing();
// "2024-05-01T08:00:01Z", to the millisecond where there is a fraction.
std::string isoUtc(double utcSeconds);

}  // namespace cruscotto::location
