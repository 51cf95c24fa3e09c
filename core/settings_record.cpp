/*
 * Turns a settings record into its fixed lines of text and back, both ways through the one layout
 * in SettingsRecord::line, so a value's place is changed there alone. Reading parses line by line
 * into a copy of the base record; a helper that meets a bad line throws LineFails, which fromLines
 * catches and turns into the failure text.
 */
#include "core/settings_record.hpp"

#include <cstdint>

#include "text/log_text.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

namespace {

// Thrown inside fromLines only, to end the reading at the first line that fails.
struct LineFails {
    std::string why;
};

std::string lineName(std::size_t i) { return "line " + numbers::integer(std::int64_t(i + 1)); }

std::string quoted(const std::string& line) { return "\"" + logExcerpt(line) + "\""; }

int integerLine(const std::vector<std::string>& lines, std::size_t i) {
    auto v = numbers::parseInt32(lines[i]);
    if (!v) throw LineFails{lineName(i) + " is not a whole number: " + quoted(lines[i])};
    return *v;
}

float floatLine(const std::vector<std::string>& lines, std::size_t i) {
    auto v = numbers::parseFloat(lines[i]);
    if (!v) throw LineFails{lineName(i) + " is not a number: " + quoted(lines[i])};
    return *v;
}

}  // namespace

std::vector<std::string> SettingsRecord::toLines() const {
    // Starts as empty strings, so the lines no value is assigned to are written empty.
    std::vector<std::string> lines(lineCount);
    lines[line.nextAngle] = numbers::general(nextAngle);
    lines[line.skinID] = numbers::integer(skinID);
    for (std::size_t k = 0; k < packageCount; ++k) lines[line.package(k)] = packages[k];
    lines[line.widgetGearIndex] = numbers::integer(widgetGearIndex);
    lines[line.LogoGearAngle] = numbers::general(LogoGearAngle);
    lines[line.kilometers] = numbers::general(kilometers);
    return lines;
}

SettingsRecord::Reading SettingsRecord::fromLines(const std::vector<std::string>& lines,
                                                  SettingsRecord base) {
    Reading r{std::move(base), {}};
    // The angle and the skin are required, so 0 or 1 lines fail here and base comes back
    // unchanged.
    if (lines.size() <= line.skinID) {
        r.failure = "has " + numbers::integer(std::int64_t(lines.size())) + " line(s)";
        return r;
    }
    try {
        r.record.nextAngle = float(integerLine(lines, line.nextAngle));
        r.record.skinID = integerLine(lines, line.skinID);
        // A file of 10 lines fills packages 0 to 7 from indexes 2 to 9; the others keep base's.
        for (std::size_t k = 0; k < packageCount && line.package(k) < lines.size(); ++k)
            r.record.packages[k] = lines[line.package(k)];
        // True from 69 lines up, so the three values are read together or not at all.
        if (lines.size() > line.kilometers) {
            r.record.widgetGearIndex = integerLine(lines, line.widgetGearIndex);
            r.record.LogoGearAngle = floatLine(lines, line.LogoGearAngle);
            r.record.kilometers = floatLine(lines, line.kilometers);
        }
    } catch (const LineFails& e) {
        // Each field is assigned only after its line parsed: if index 67 is bad, the widget just
        // read stands, while the logo angle and the odometer keep base's.
        r.failure = e.why;
    }
    return r;
}

SettingsRecord::Reading SettingsRecord::fromLines(const std::vector<std::string>& lines) {
    return fromLines(lines, SettingsRecord{});
}

}  // namespace cruscotto
