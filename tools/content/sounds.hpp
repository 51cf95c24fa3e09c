#pragma once
// The three clips of the dashboard controller, synthesised: two soft mechanical clicks and a
// two-tone chime. Peaks stay well under full scale.
#include <vector>

#include "tools/content/writer.hpp"

namespace cruscotto::content {

inline constexpr int kSampleRate = 44100;

// A click; brightness 1 for the forward step, lower for the back step.
std::vector<float> click(double brightness);
std::vector<float> chime();

void makeSounds(Writer& out);

}  // namespace cruscotto::content
