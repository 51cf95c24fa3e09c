// Interim version; being completed with its table of cases.
#include "platform/number_format.hpp"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace cruscotto::numbers {

std::string general(float value) {
    // Negative zero compares equal to 0 as well, so it prints without a sign.
    if (value == 0) return "0";
    std::string s = fmt::format("{:.7G}", double(value));
    return s;
}
std::string general(double value) {
    if (value == 0) return "0";
    return fmt::format("{:.15G}", value);
}
std::string integer(std::int64_t value) { return std::to_string(value); }
std::string fixed(float value, std::string_view pattern) {
    // The width counts the point and the decimals: 4 + 1 + 2 = 7, so 3.5 gives "0003.50".
    if (pattern == "0000.00") return fmt::format("{:07.2f}", value);
    // Here 2 + 1 + 4 = 7, so 3.5 gives "03.5000".
    if (pattern == "00.0000") return fmt::format("{:07.4f}", value);
    if (pattern == "000") return fmt::format("{:03.0f}", value);
    throw std::invalid_argument("pattern");
}
std::string fixed(int value, std::string_view pattern) {
    if (pattern == "###") return value == 0 ? "" : std::to_string(value);
    // The pattern's length is the minimum width: 7 with "00" gives "07".
    return fmt::format("{:0{}d}", value, pattern.size());
}
std::optional<std::int32_t> parseInt32(std::string_view text) {
    try {
        // stoi throws both when there is no number to read and when it does not fit; either
        // becomes an empty result.
        return std::stoi(std::string(text));
    } catch (...) {
        return std::nullopt;
    }
}
std::optional<float> parseFloat(std::string_view text) {
    try {
        return std::stof(std::string(text));
    } catch (...) {
        return std::nullopt;
    }
}
std::optional<double> parseDouble(std::string_view text) {
    try {
        return std::stod(std::string(text));
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace cruscotto::numbers
