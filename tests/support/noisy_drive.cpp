/*
 * Simulates a drive second by second and writes it out as NMEA text. noisyDrive keeps the true
 * speed and distance apart from a position error that walks at random, and joins the two only when
 * it records a fix. nmeaLog then turns those fixes into sentences, so a test can compare what a
 * reader of the log makes of them with the true metres and km/h.
 */
#include "tests/support/noisy_drive.hpp"

#include <algorithm>
#include <cmath>

#include "tests/support/nmea_log.hpp"
#include "text/number_format.hpp"

namespace cruscotto::testing {

namespace {

constexpr double metresPerDegree = 111195.0;
constexpr double pi = 3.14159265358979323846;

// xorshift32: the same numbers on every machine, unlike the standard distributions.
class Random {
public:
    // A zero state would stay zero through the shifts and xors, so seed 0 becomes 1.
    explicit Random(std::uint32_t seed) : state_(seed ? seed : 1) {}
    // Uniform in [-1, 1].
    double symmetric() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / 4294967295.0 * 2 - 1;
    }

private:
    std::uint32_t state_;
};

std::string padded(long v, int width) {
    std::string s = numbers::integer(v);
    return std::string(size_t(std::max(0, width - int(s.size()))), '0') + s;
}

// ddmm.mmmm (or dddmm.mmmm) and the hemisphere letter.
std::string nmeaAngle(double degrees, int degreeDigits, char positive, char negative) {
    const char letter = degrees < 0 ? negative : positive;
    const double a = std::fabs(degrees);
    // The whole angle is rounded before it is split, so the minutes can't print as 60.0000:
    // 41.99999999 degrees becomes 25200000 ten-thousandths, written 4200.0000.
    const long tenThousandths = std::lround(a * 60 * 10000);
    const long whole = tenThousandths / (60 * 10000);
    const long minutes = tenThousandths % (60 * 10000);
    return padded(whole, degreeDigits) + padded(minutes / 10000, 2) + "." +
           padded(minutes % 10000, 4) + "," + letter;
}

}  // namespace

std::vector<DriveFix> noisyDrive(const std::vector<DriveLeg>& legs, const NoisyDriveOptions& o) {
    Random random(o.seed);
    const double course = o.courseDegrees * pi / 180;
    const double lonScale = metresPerDegree * std::cos(o.lat * pi / 180);
    constexpr double maxDrift = 0.4;  // m/s
    double ex = 0, ey = 0;            // east, north error in metres
    double vx = 0, vy = 0;            // its drift
    double v = 0, s = 0, t = 0;
    std::vector<DriveFix> fixes;
    // Jitter is added here and not to ex or ey, so it does not build up from fix to fix.
    auto fix = [&] {
        const double north = s * std::cos(course) + ey + o.jitterMetres * random.symmetric();
        const double east = s * std::sin(course) + ex + o.jitterMetres * random.symmetric();
        fixes.push_back({t, o.lat + north / metresPerDegree, o.lon + east / lonScale, s, v * 3.6});
    };
    fix();
    for (const DriveLeg& leg : legs) {
        // A fraction of a second in a leg is dropped: 2.9 seconds give two fixes.
        for (int i = 0; i < int(leg.seconds); ++i) {
            // A second in tenths, so the distance follows the speed as it changes.
            const double target = leg.kmh / 3.6;
            for (int k = 0; k < 10; ++k) {
                const double before = v;
                if (v < target) v = std::min(target, v + o.acceleration * 0.1);
                if (v > target) v = std::max(target, v - o.braking * 0.1);
                // Mean of the speeds before and after the tenth: from rest at 1.5 m/s², v reaches
                // 0.15 and s grows by 0.0075 m.
                s += (before + v) / 2 * 0.1;
            }
            t += 1;
            vx += 0.1 * random.symmetric();
            vy += 0.1 * random.symmetric();
            const double speed = std::hypot(vx, vy);
            if (speed > maxDrift) {
                // Both parts shrink by the same factor, which caps the drift's speed and keeps its
                // direction.
                vx *= maxDrift / speed;
                vy *= maxDrift / speed;
            }
            ex += vx;
            ey += vy;
            const double r = std::hypot(ex, ey);
            if (r > o.wanderMetres) {
                // Back inside, as far as it went over, and drifting inwards.
                const double back = (2 * o.wanderMetres - r) / r;
                // With a radius of 5 m and r at 5.2, back is 4.8 / 5.2, which leaves the error 4.8
                // m from the true position.
                ex *= back;
                ey *= back;
                vx = -vx;
                vy = -vy;
            }
            fix();
        }
    }
    return fixes;
}

std::string nmeaLog(const std::vector<DriveFix>& fixes, double hdop) {
    std::string log;
    const std::string dop = numbers::fixed(float(hdop), "0.0");
    for (size_t i = 0; i < fixes.size(); ++i) {
        const DriveFix& f = fixes[i];
        const long sec = long(std::lround(f.t));
        const std::string time = "12" + padded(sec / 60 % 60, 2) + padded(sec % 60, 2) + ".00";
        const std::string lat = nmeaAngle(f.lat, 2, 'N', 'S');
        const std::string lon = nmeaAngle(f.lon, 3, 'E', 'W');
        const double knots = f.kmh / 1.852;
        log += nmea("GPRMC," + time + ",A," + lat + "," + lon + "," +
                    numbers::fixed(float(knots), "0.0") + ",,010524,,") +
               "\r\n";
        log += nmea("GPGGA," + time + "," + lat + "," + lon + ",1,08," + dop + ",21.0,M,46.9,M,,") +
               "\r\n";
    }
    return log;
}

}  // namespace cruscotto::testing
