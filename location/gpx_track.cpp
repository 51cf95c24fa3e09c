/*
 * Builds the text of a GPX track in pieces that are well-formed XML only when joined in order:
 * gpxOpening() leaves the track and its first segment open, points and segment breaks follow, and
 * gpxClosing() ends both. isoUtc() writes the times for the opening and the points.
 */
#include "location/gpx_track.hpp"

#include <chrono>
#include <cmath>

#include "text/number_format.hpp"

namespace cruscotto::location {

std::string isoUtc(double utcSeconds) {
    namespace chr = std::chrono;
    // floor keeps the fraction from going negative for times before 1970: -0.25 is second -1 and
    // 750 ms.
    const double whole = std::floor(utcSeconds);
    const long long secs = (long long)whole;
    // A fraction of 0.9996 rounds to 1000, which the range test below leaves out.
    const int millis = int(std::lround((utcSeconds - whole) * 1000));
    long long days = secs / 86400, rest = secs % 86400;
    // Division truncates towards zero, so second -1 gives day 0 and rest -1; this makes it day -1
    // and 86399, or 23:59:59 on 1969-12-31.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const chr::year_month_day ymd{chr::sys_days(chr::days(days))};
    std::string out = numbers::fixed(int(ymd.year()), "0000") + "-" +
                      numbers::fixed(int(unsigned(ymd.month())), "00") + "-" +
                      numbers::fixed(int(unsigned(ymd.day())), "00") + "T" +
                      numbers::fixed(int(rest / 3600), "00") + ":" +
                      numbers::fixed(int(rest / 60 % 60), "00") + ":" +
                      numbers::fixed(int(rest % 60), "00");
    // Appends: GCC's -O3 takes "." + a temporary for an overlapping copy (-Wrestrict).
    if (millis > 0 && millis < 1000) {
        out += '.';
        out += numbers::fixed(millis, "000");
    }
    out += 'Z';
    return out;
}

std::string gpxOpening(double startUtc) {
    const std::string when = isoUtc(startUtc);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"Cruscotto\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
           "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\">\n"
           " <metadata><time>" +
           when + "</time></metadata>\n <trk>\n  <name>Drive " + when + "</name>\n  <trkseg>\n";
}

std::string gpxPoint(const GpxPoint& p) {
    // Seven decimals of a degree are about a centimetre of latitude.
    std::string out = "   <trkpt lat=\"" + numbers::fixed(p.latitude, "0.0000000") + "\" lon=\"" +
                      numbers::fixed(p.longitude, "0.0000000") + "\">";
    if (p.elevation) out += "<ele>" + numbers::fixed(*p.elevation, "0.0") + "</ele>";
    out += "<time>" + isoUtc(p.utcSeconds) + "</time>";
    // Without speed and course the wrapper is left out too, so no empty extension is written.
    if (p.speed || p.course) {
        out += "<extensions><gpxtpx:TrackPointExtension>";
        if (p.speed) out += "<gpxtpx:speed>" + numbers::fixed(*p.speed, "0.00") + "</gpxtpx:speed>";
        if (p.course)
            out += "<gpxtpx:course>" + numbers::fixed(*p.course, "0.0") + "</gpxtpx:course>";
        out += "</gpxtpx:TrackPointExtension></extensions>";
    }
    return out + "</trkpt>\n";
}

std::string gpxSegmentBreak() { return "  </trkseg>\n  <trkseg>\n"; }

std::string gpxClosing() { return "  </trkseg>\n </trk>\n</gpx>\n"; }

}  // namespace cruscotto::location
