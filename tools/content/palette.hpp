#pragma once
// The dashboard's one palette and line weight, shared by every picture the generator draws.
#include <array>
#include <string_view>

namespace cruscotto::content::palette {

// Near-black blue-grey base, from deepest to lightest.
inline constexpr std::string_view kBase0 = "#080B0F";
inline constexpr std::string_view kBase1 = "#0E1319";
inline constexpr std::string_view kBase2 = "#151C25";
inline constexpr std::string_view kBase3 = "#1D2631";
inline constexpr std::string_view kLine = "#2C3744";
inline constexpr std::string_view kMuted = "#5D6B7B";
inline constexpr std::string_view kSoft = "#9AA8B7";
inline constexpr std::string_view kText = "#DCE4EC";
inline constexpr std::string_view kWhite = "#FFFFFF";
inline constexpr std::string_view kWarn = "#F0524F";

// One accent per skin, in skin order (skin_1 is the default look).
inline constexpr std::array<std::string_view, 11> kAccents = {
    "#33C8EC",  // glacier cyan
    "#F5A623",  // amber
    "#F0524F",  // signal red
    "#3DD68C",  // green
    "#8F7CF2",  // violet
    "#FF7B3A",  // orange
    "#20C9AA",  // teal
    "#E35BAA",  // magenta
    "#4D8EFF",  // blue
    "#B7D63F",  // lime
    "#C7D3DF",  // silver
};

// Line art: every icon-like picture is drawn in a 128-unit box with this stroke, so all of them
// share one weight whatever their pixel size.
inline constexpr double kIconBox = 128;
inline constexpr double kStroke = 8;

inline constexpr std::string_view kSans = "DejaVu Sans";

}  // namespace cruscotto::content::palette
