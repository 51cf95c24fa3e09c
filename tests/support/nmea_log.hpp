#pragma once
// NMEA 0183 lines for the tests: a sentence with its checksum, and a short drive north.
#include <string>
#include <string_view>

namespace cruscotto::testing {

// "$" + body + "*" + the two hex digits of the XOR of body's characters.
std::string nmea(std::string_view body);

// RMC and GGA for epochs 12:00:00, 12:00:01, ... on 2024-05-01, starting at 48°07.038' N
// 11°31.000' E and going north by 0.010' (about 18.5 m, 67 km/h) each second.
std::string driveNorth(int epochs);
// Latitude of epoch i of driveNorth, degrees.
double driveNorthLatitude(int i);
inline constexpr double driveNorthLongitude = 11.0 + 31.0 / 60;

}  // namespace cruscotto::testing
