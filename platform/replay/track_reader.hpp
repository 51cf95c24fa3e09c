#pragma once
// Reads a recorded track for replay: an NMEA 0183 log (RMC and GGA sentences, any talker) or a
// GPX file (trkpt and rtept points, read with expat), chosen by the content. Bad lines and points
// are skipped and counted; nothing in the input can make the reader allocate more than the caps
// below, and the time it takes is linear in the input.
#include <string>
#include <string_view>
#include <vector>

namespace cruscotto {

struct TrackPoint {
    double time = 0;  // seconds, non-decreasing along the track (since 1970 when dated)
    double latitude = 0, longitude = 0;
    double altitude = 0;  // metres above sea level, 0 when the source has none
};

struct Track {
    std::vector<TrackPoint> points;
    int skipped = 0;           // lines or points that were not usable
    std::string firstProblem;  // why the first of them was skipped
    bool unreadable = false;   // the file itself could not be read (firstProblem says why)
};

inline constexpr size_t maxTrackBytes = 64u << 20;
inline constexpr size_t maxTrackPoints = 2'000'000;

Track readTrack(std::string_view text);
Track readNmea(std::string_view text);
Track readGpx(std::string_view text);
// The file's track; an unreadable or oversized file gives no points and says why.
Track readTrackFile(const std::string& path);

}  // namespace cruscotto
