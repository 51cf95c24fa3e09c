/*
 * Stores a position as two lines of text and reads it back, telling a missing file, an unreadable
 * one and one without a usable position apart.
 */
#include "location/kept_position.hpp"

#include <cmath>

#include "platform/storage.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

std::string KeptPosition::pathIn(Storage& storage) {
    return storage.dataDirectory() + "/" + std::string(fileName);
}

KeptPositionReading KeptPosition::read(Storage& storage) {
    KeptPositionReading r;
    const std::string path = pathIn(storage);
    if (storage.kindOf(path) == FileKind::none) return r;
    auto lines = storage.readAllLines(path, r.unreadable);
    if (!lines) return r;
    std::optional<double> lat, lon;
    // With fewer than two lines both values stay empty and the file counts as holding no position;
    // further lines are ignored.
    if (lines->size() >= 2) {
        lat = numbers::parseDouble((*lines)[0]);
        lon = numbers::parseDouble((*lines)[1]);
    }
    if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180)
        r.holdsNoPosition = true;
    else
        r.position = KeptPosition{*lat, *lon};
    return r;
}

bool KeptPosition::write(Storage& storage, std::string& error) const {
    // Narrowed to float first, so a double may read back slightly changed.
    return storage.writeAllLines(
        pathIn(storage), {numbers::general(float(latitude)), numbers::general(float(longitude))},
        error);
}

}  // namespace cruscotto
