#pragma once
// A drive as a consumer receiver reports it: one fix a second along a straight road, the car
// accelerating and braking over seconds, each position off by an error that wanders. Receivers
// filter their fixes, so the error drifts smoothly (its own velocity changes at random, up to
// 0.4 m/s) within a radius, with a little jitter of its own on each fix. Seeded, so a drive is
// the same on every run.
#include <cstdint>
#include <string>
#include <vector>

namespace cruscotto::testing {

struct DriveLeg {
    double seconds;  // how long the leg lasts
    double kmh;      // the speed the car makes for during it, then holds
};

struct DriveFix {
    double t;         // seconds from the start
    double lat, lon;  // as the receiver reports it, error included
    double metres;    // true distance driven since the start
    double kmh;       // true speed
};

struct NoisyDriveOptions {
    double wanderMetres;            // radius the position error stays within
    double jitterMetres = 0.2;      // each fix's own scatter, up to this in each axis
    std::uint32_t seed = 1;         // the error's random walk
    double courseDegrees = 30;      // from north towards east
    double lat = 41.9, lon = 12.5;  // the start
    double acceleration = 1.5;      // m/s², when speeding up
    double braking = 2;             // m/s², when slowing down
};

std::vector<DriveFix> noisyDrive(const std::vector<DriveLeg>& legs, const NoisyDriveOptions& o);

// The drive as an NMEA log, an RMC and a GGA an epoch (from 12:00:00 on 2024-05-01) whose GGA
// carries this HDOP.
std::string nmeaLog(const std::vector<DriveFix>& fixes, double hdop);

}  // namespace cruscotto::testing
