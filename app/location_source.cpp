/*
 * Builds the location backend that the config selects and writes a line about it into note. Each
 * case sets note before it constructs its backend. A replay without a usable file throws, while a
 * source of none still yields an object, so a normal return is never null.
 */
#include "app/location_source.hpp"

#include "platform/fixed/fixed_location.hpp"
#include "platform/gpsd/gpsd_location.hpp"
#include "platform/replay/replay_location.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

std::unique_ptr<LocationService> makeLocationService(const LocationConfig& s, Log& log,
                                                     std::string& note) {
    using Source = LocationConfig::Source;
    switch (s.source) {
        case Source::gpsd:
            note = "location from gpsd at " + s.gpsdHost + ":" + s.gpsdPort;
            return std::make_unique<GpsdLocation>(s.gpsdHost, s.gpsdPort, s.enabledByUser, &log);
        case Source::replay: {
            if (s.replayFile.empty())
                throw LocationSourceError(
                    "location.replay_file: no file named, and location.source is \"replay\"");
            // Read here, before the backend exists, so an unreadable file fails at once and the
            // counts are known for note.
            Track track = readTrackFile(s.replayFile);
            if (track.unreadable)
                throw LocationSourceError("location.replay_file: cannot read " +
                                          track.firstProblem);
            // Must be composed before the track is moved into the backend below. A track with 120
            // points and 2 skipped entries ends in "120 points, 2 skipped (first: ...)".
            note = "location replayed from " + s.replayFile + ": " +
                   numbers::integer(std::int64_t(track.points.size())) + " points";
            if (track.skipped > 0)
                note += ", " + numbers::integer(track.skipped) +
                        " skipped (first: " + track.firstProblem + ")";
            return std::make_unique<ReplayLocation>(std::move(track), s.replaySpeed, s.replayLoop,
                                                    s.enabledByUser, ReplayLocation::Now{}, &log);
        }
        case Source::fixed:
            note = "location fixed at " + numbers::general(s.fixedLatitude) + ", " +
                   numbers::general(s.fixedLongitude);
            return std::make_unique<FixedLocation>(s.fixedLatitude, s.fixedLongitude,
                                                   s.enabledByUser, &log);
        case Source::none:
            break;
    }
    note = "no location source";
    // Stands in for a missing source: the false takes the place of enabledByUser, and no log is
    // passed.
    return std::make_unique<FixedLocation>(0, 0, false);
}

}  // namespace cruscotto
