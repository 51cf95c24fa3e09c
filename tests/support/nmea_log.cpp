/*
 * Builds a made-up receiver log for tests: driveNorth writes an RMC and a GGA sentence for each
 * epoch and passes both bodies through nmea, which frames them and appends the checksum.
 */
#include "tests/support/nmea_log.hpp"

#include "text/number_format.hpp"

namespace cruscotto::testing {

namespace {
std::string padded(int v, int width) {
    std::string s = numbers::integer(v);
    return std::string(size_t(std::max(0, width - int(s.size()))), '0') + s;
}
}  // namespace

std::string nmea(std::string_view body) {
    unsigned x = 0;
    for (char c : body) x ^= static_cast<unsigned char>(c);
    const char* hex = "0123456789ABCDEF";
    return "$" + std::string(body) + "*" + hex[(x >> 4) & 15] + hex[x & 15];
}

double driveNorthLatitude(int i) { return 48.0 + (7.038 + 0.010 * i) / 60; }

std::string driveNorth(int epochs) {
    std::string log;
    for (int i = 0; i < epochs; ++i) {
        const std::string t = "12" + padded(i / 60, 2) + padded(i % 60, 2);
        // Thousandths of a minute: epoch 0 gives 4807.038 and epoch 96 gives 4807.998, the last
        // that fits three digits.
        const std::string lat = "4807." + padded(38 + 10 * i, 3);
        log += nmea("GPRMC," + t + ",A," + lat + ",N,01131.000,E,036.0,000.0,010524,,") + "\r\n";
        log += nmea("GPGGA," + t + "," + lat + ",N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") + "\r\n";
    }
    return log;
}

}  // namespace cruscotto::testing
