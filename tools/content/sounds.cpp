#include "tools/content/sounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cruscotto::content {

namespace {

constexpr double kPi = 3.14159265358979323846;

void normalise(std::vector<float>& s, double peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m <= 0) return;
    float k = float(peak / m);
    for (float& v : s) v *= k;
}

// Short raised-cosine ramps at both ends, so no clip starts or stops with a step.
void ramps(std::vector<float>& s, int in, int out) {
    int n = int(s.size());
    for (int i = 0; i < in && i < n; ++i) s[i] *= float(0.5 - 0.5 * std::cos(kPi * i / in));
    for (int i = 0; i < out && i < n; ++i)
        s[n - 1 - i] *= float(0.5 - 0.5 * std::cos(kPi * i / out));
}

}  // namespace

std::vector<float> click(double brightness) {
    const int n = int(0.07 * kSampleRate);
    std::vector<float> s(n);
    std::uint32_t seed = 7u;
    double low = 0;
    // Two body resonances and a faint thump: a latch snapping home, not a beep.
    double f1 = 2300 + 1100 * brightness, f2 = 1150 + 550 * brightness;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / kSampleRate;
        seed = seed * 1664525u + 1013904223u;
        double noise = double(seed >> 8) / double(1u << 23) - 1.0;
        low += (noise - low) * (0.25 + 0.5 * brightness);  // darker noise for the back click
        // A latch: the first contact, and a smaller second one as the part settles.
        double t2 = t - 0.009;
        double tick = low * (std::exp(-t / 0.0007) + (t2 > 0 ? 0.45 * std::exp(-t2 / 0.0005) : 0));
        double body = 0.55 * std::sin(2 * kPi * f1 * t) * std::exp(-t / 0.005) +
                      0.35 * std::sin(2 * kPi * f2 * t) * std::exp(-t / 0.011) +
                      0.25 * std::sin(2 * kPi * 170 * t) * std::exp(-t / 0.009);
        s[i] = float(0.9 * tick + body);
    }
    ramps(s, 8, 400);
    normalise(s, 0.35);
    return s;
}

std::vector<float> chime() {
    const int n = int(1.0 * kSampleRate);
    std::vector<float> s(n, 0.0f);
    // A rising fifth, A5 then E6, each a soft bell: fundamental, octave and a faint bell partial.
    struct Note {
        double start, freq, gain;
    };
    const Note notes[2] = {{0.0, 880.0, 1.0}, {0.13, 1318.5, 0.85}};
    for (const Note& note : notes) {
        int first = int(note.start * kSampleRate);
        for (int i = first; i < n; ++i) {
            double t = double(i - first) / kSampleRate;
            double env = (1 - std::exp(-t / 0.003)) * std::exp(-t / 0.28);
            double f = note.freq;
            double v = std::sin(2 * kPi * f * t) +
                       0.22 * std::sin(2 * kPi * 2 * f * t) * std::exp(-t / 0.12) +
                       0.08 * std::sin(2 * kPi * 2.76 * f * t) * std::exp(-t / 0.05);
            s[i] += float(note.gain * env * v);
        }
    }
    ramps(s, 16, 2000);
    normalise(s, 0.4);
    return s;
}

void makeSounds(Writer& out) {
    out.sound("forward", click(1.0), kSampleRate);
    out.sound("back", click(0.55), kSampleRate);
    out.sound("launch", chime(), kSampleRate);
}

}  // namespace cruscotto::content
