// The replay reader on any file content, as NMEA, as GPX and as the reader picks, then played:
// whatever it keeps is a track a replay can play (valid positions, time never going back).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/replay/replay_location.hpp"
#include "platform/replay/track_reader.hpp"

namespace {

using namespace cruscotto;

void check(bool ok) {
    if (!ok) std::abort();
}

void checkTrack(const Track& t) {
    check(t.points.size() <= maxTrackPoints);
    check(t.skipped >= 0);
    check((t.skipped == 0) == t.firstProblem.empty());
    for (size_t i = 0; i < t.points.size(); ++i) {
        const auto& p = t.points[i];
        check(std::isfinite(p.time) && std::isfinite(p.altitude));
        check(std::fabs(p.latitude) <= 90 && std::fabs(p.longitude) <= 180);
        if (i > 0) check(p.time > t.points[i - 1].time);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkTrack(readNmea(text));
    checkTrack(readGpx(text));
    Track track = readTrack(text);
    checkTrack(track);

    double now = 0;
    ReplayLocation replay(std::move(track), 7.5, true, true, [&] { return now; });
    replay.start(1, 1);
    for (double t : {0.0, 0.5, 3.0, 1e3, 1e9}) {
        now = t;
        replay.poll();
        const LocationReading r = replay.lastReading();
        check(std::fabs(r.latitude) <= 90 && std::fabs(r.longitude) <= 180);
    }
    return 0;
}
