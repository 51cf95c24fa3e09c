#pragma once
// The drive log, when the config asks for it: each drive a GPX file in the data folder's
// drives/, named by its local start time. A point for each new current fix, at most one a
// second; a segment for each stretch without a lost fix or a gap of five minutes; a new drive
// after a stand as long as a journey's gap (trips.journey_gap_hours) and with each run. Points
// go to the file (platform/track_files.hpp) every few seconds, so a power cut loses no more.
#include <optional>
#include <string>

#include "engine/component.hpp"
#include "location/gpx_track.hpp"

namespace cruscotto {

class DriveLog : public Component {
public:
    static constexpr std::string_view kind = "DriveLog";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    // The file the drive goes to (empty before the first point) and the points logged this run.
    std::string drive;
    int points = 0;

    static constexpr double segmentGapSeconds = 300;
    // Buffered points are written once the oldest has waited this long.
    static constexpr double flushSeconds = 8;

private:
    double pointTime();
    void flush();

    bool enabled_ = false;
    std::optional<location::GpxPoint> last_;
    bool fixLost_ = false;
    std::string buffered_;
    double bufferedSince_ = 0;  // frame time of the oldest buffered point
};

}  // namespace cruscotto
