#pragma once
// The car's last known position, kept in the data folder ("last_position.txt": latitude and
// longitude in degrees, a line each) for the start that comes before the first fix: the night
// look keeps it from the fixes, and what needs only a place (the sun, the Open-Meteo forecast)
// reads it.
#include <optional>
#include <string>
#include <string_view>

namespace cruscotto {

class Storage;
struct KeptPositionReading;

struct KeptPosition {
    double latitude = 0, longitude = 0;

    static constexpr std::string_view fileName = "last_position.txt";
    static std::string pathIn(Storage& storage);

    static KeptPositionReading read(Storage& storage);
    // False, with the reason in error, when it could not be written.
    bool write(Storage& storage, std::string& error) const;
};

struct KeptPositionReading {
    std::optional<KeptPosition> position;  // none without a file, or with a problem below
    std::string unreadable;                // why the file could not be read
    bool holdsNoPosition = false;          // read, but not two numbers in range
};

}  // namespace cruscotto
