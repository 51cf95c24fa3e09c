/*
 * Adds each counted stretch to both trips and turns the book into lines of text and back. A count
 * first decides whether the stand before it ended the journey, then feeds a and b alike. Reading
 * is all or nothing: one bad line and no book comes back. The run's clock is not written, so a
 * book just read measures its first stand by the wall clock.
 */
#include "location/trip_book.hpp"

#include <algorithm>
#include <cmath>

#include "text/number_format.hpp"

namespace cruscotto::location {

namespace {

constexpr const char* header = "cruscotto trips 1";

void add(Trip& t, double metres, float seconds, float kmh) {
    t.distanceMetres += metres;
    if (kmh >= TripBook::walkingKmh) t.drivingSeconds += seconds;
    t.maxSpeedKmh = std::max(t.maxSpeedKmh, kmh);
}

// "A 1234.56 3600.25 97.5": the distance, the time and the top speed.
std::string tripLine(const char* name, const Trip& t) {
    return std::string(name) + " " + numbers::fixed(t.distanceMetres, "0.00") + " " +
           numbers::fixed(t.drivingSeconds, "0.00") + " " + numbers::general(t.maxSpeedKmh);
}

std::optional<Trip> readTrip(const std::string& line, char name) {
    if (line.size() < 2 || line[0] != name || line[1] != ' ') return std::nullopt;
    std::vector<std::string> parts;
    size_t at = 2;
    // Runs once more when the line ends in a space, so a trailing or doubled space yields an empty
    // part and the line fails the count of three.
    while (at <= line.size()) {
        const size_t space = std::min(line.find(' ', at), line.size());
        parts.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    if (parts.size() != 3) return std::nullopt;
    auto d = numbers::parseDouble(parts[0]), s = numbers::parseDouble(parts[1]);
    auto m = numbers::parseFloat(parts[2]);
    // Written as !(x >= 0) so that NaN, for which every comparison is false, is refused along with
    // negatives; infinity needs its own test.
    if (!d || !s || !m || !(*d >= 0) || !(*s >= 0) || !(*m >= 0) || !std::isfinite(*d) ||
        !std::isfinite(*s) || !std::isfinite(*m))
        return std::nullopt;
    return Trip{*d, *s, *m};
}

}  // namespace

bool TripBook::count(double metres, float seconds, float kmh, double nowUtc, double runSeconds,
                     double gapSeconds) {
    const double stood =
        lastCountedRun_ >= 0 ? runSeconds - lastCountedRun_ : nowUtc - lastCountedUtc;
    // With a gap of 3600 s, a count at run time 3800 after one at 100 gives 3700 and ends the
    // journey. A wall clock set back gives a negative stand, which ends nothing.
    const bool journeyEnds = lastCountedUtc > 0 && stood >= gapSeconds;
    // Emptied before adding, so the stretch that follows the stand opens the new journey.
    if (journeyEnds) b = Trip{};
    add(a, metres, seconds, kmh);
    add(b, metres, seconds, kmh);
    lastCountedUtc = nowUtc;
    lastCountedRun_ = runSeconds;
    return journeyEnds;
}

std::vector<std::string> TripBook::toLines() const {
    return {header, tripLine("A", a), tripLine("B", b),
            "counted " + numbers::fixed(lastCountedUtc, "0")};
}

std::optional<TripBook> TripBook::fromLines(const std::vector<std::string>& lines) {
    if (lines.size() != 4 || lines[0] != header) return std::nullopt;
    auto a = readTrip(lines[1], 'A'), b = readTrip(lines[2], 'B');
    const std::string counted = "counted ";
    if (!a || !b || lines[3].rfind(counted, 0) != 0) return std::nullopt;
    auto at = numbers::parseDouble(lines[3].substr(counted.size()));
    if (!at || !(*at >= 0) || !std::isfinite(*at)) return std::nullopt;
    TripBook book;
    book.a = *a;
    book.b = *b;
    book.lastCountedUtc = *at;
    return book;
}

}  // namespace cruscotto::location
