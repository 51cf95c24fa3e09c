#pragma once
// SVG pictures drawn by a program of ours beside the dashboard (cruscotto-svg, app/svg_main.cpp):
// librsvg, cairo, pango and fontconfig then never come into the dashboard's memory, and a
// picture that makes them crash, hang or swell ends that program only. The SVG goes to its
// standard input, the straight RGBA pixels come back on its standard output, a reason on its
// standard error; one that takes longer than its time is killed. Safe from any thread.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/texture.hpp"

namespace cruscotto {

class SvgProgram {
public:
    static constexpr std::chrono::milliseconds timeLimit{5000};
    static constexpr long long maxSvgBytes = 8 << 20;
    static constexpr int maxSide = 1024;

    // The program to run from now on (found beside the dashboard, app/install_layout); the
    // build's own until then.
    static void use(std::string path);
    static std::string path();

    // The picture drawn to fill width x height by the program in use; none, with the reason in
    // error, when it cannot be run, refuses the picture, dies or runs out of time.
    static std::optional<Image> draw(std::span<const std::uint8_t> svg, int width, int height,
                                     std::string& error);
    // The same by the given program and time.
    static std::optional<Image> draw(const std::string& program, std::span<const std::uint8_t> svg,
                                     int width, int height, std::chrono::milliseconds limit,
                                     std::string& error);
};

}  // namespace cruscotto
