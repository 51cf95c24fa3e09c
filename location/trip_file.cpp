/*
 * Loads and stores the trip book through the owner's storage. Reading always hands back a usable
 * book: a missing file gives an empty one silently, other trouble an empty one with a warning.
 */
#include "location/trip_file.hpp"

#include "engine/component.hpp"
#include "platform/services.hpp"
#include "text/log_text.hpp"

namespace cruscotto::location {

TripBook TripFile::read(const Component& owner) {
    Storage& storage = owner.services().storage();
    const std::string path = pathIn(storage.dataDirectory());
    const FileKind kind = storage.kindOf(path);
    if (kind == FileKind::none) return {};
    std::string error;
    std::optional<std::vector<std::string>> lines;
    if (kind == FileKind::regular) lines = storage.readAllLines(path, error);
    // Lines that do not parse fall through with lines still set, which is how the warning below
    // tells a damaged file from an unreadable one.
    if (lines)
        if (auto book = TripBook::fromLines(*lines)) return *book;
    if (kind != FileKind::regular) {
        owner.log("trips: " + logQuote(path) + " is " + std::string(kindName(kind)) +
                      ", not a file; the trips start from zero",
                  LogLevel::warning);
        return {};
    }
    // The next save writes to this same path, so the old content is set aside before the empty
    // book is returned.
    const std::string kept = path + ".broken";
    std::string keepError;
    const bool keptAside = storage.keepAside(path, kept, keepError);
    owner.log("trips: " + logQuote(path) + (lines ? " is damaged" : " cannot be read: " + error) +
                  (keptAside ? "; kept as " + logQuote(kept)
                             : "; could not be kept aside: " + keepError) +
                  ", both trips start from zero",
              LogLevel::warning);
    return {};
}

void TripFile::save(const Component& owner, const TripBook& book) {
    Storage& storage = owner.services().storage();
    std::string error;
    if (storage.writeAllLines(pathIn(storage.dataDirectory()), book.toLines(), error)) {
        failing_ = false;
        return;
    }
    // The speedometer saves at every counted step, so without the flag a lasting failure would log
    // at each one.
    if (!failing_) owner.log("trips not saved: " + error, LogLevel::warning);
    failing_ = true;
}

}  // namespace cruscotto::location
