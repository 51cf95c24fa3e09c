#pragma once
// What the settings file keeps across a restart, and its 100-line layout: the carousel's target
// angle, the skin, the package bound to each of the 64 app buttons, the chosen widget, the logo
// gear's angle and the odometer total.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace cruscotto {

// Where each value of the settings file stands, counting lines from 0; every other line is empty.
struct SettingsLayout {
    std::size_t nextAngle = 0;
    std::size_t skinID = 1;
    std::size_t firstPackage = 2;  // app button k's package on firstPackage + k
    std::size_t widgetGearIndex = 66;
    std::size_t LogoGearAngle = 67;
    std::size_t kilometers = 68;
    constexpr std::size_t package(std::size_t k) const { return firstPackage + k; }
};

struct SettingsRecord {
    static constexpr std::size_t lineCount = 100;
    static constexpr std::size_t packageCount = 64;

    static constexpr SettingsLayout line{};

    float nextAngle = 0;
    int skinID = 0;
    std::array<std::string, packageCount> packages;  // "" for a button with none
    int widgetGearIndex = 0;
    float LogoGearAngle = 0;
    float kilometers = 0;

    bool operator==(const SettingsRecord&) const = default;

    // The 100 lines, numbers in the culture-neutral format (floats with 7 significant digits).
    std::vector<std::string> toLines() const;

    struct Reading;
    // Reads lines over base, in line order: each value read replaces base's. The angle is read
    // as a whole number, the skin and the widget as 32-bit integers, the logo angle and the
    // odometer as floats; the widget, the logo angle and the odometer only when the file holds
    // all three of their lines (a shorter file keeps base's), and package lines past the file's
    // end keep base's too. The first line that fails ends the reading there: what was read
    // before it stands, and failure says why. Fewer than 2 lines fail before anything is read.
    static Reading fromLines(const std::vector<std::string>& lines, SettingsRecord base);
    // The same over a record of zeros and empty packages.
    static Reading fromLines(const std::vector<std::string>& lines);
};

struct SettingsRecord::Reading {
    SettingsRecord record;
    std::string failure;  // "" when every line read; else "has 1 line(s)", "line 2 is ..."
};

}  // namespace cruscotto
