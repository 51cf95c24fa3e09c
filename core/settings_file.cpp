/*
 * Moves a settings record between memory and one text file, and remembers between calls whether
 * the file on disk failed to restore. A read hands back the record with its failure text;
 * restoreFails or restored then settles the flags that the next save consults. That save keeps a
 * failed file under a .broken name before it writes, and gives up when even this does not get the
 * file replaced.
 */
#include "core/settings_file.hpp"

#include "engine/component.hpp"
#include "platform/services.hpp"
#include "text/log_text.hpp"

namespace cruscotto {

std::string SettingsFile::pathIn(const std::string& dataDirectory) {
    return dataDirectory + "/settings.txt";
}

std::optional<SettingsRecord::Reading> SettingsFile::read(const Component& owner,
                                                          const SettingsRecord& base) {
    Storage& storage = owner.services().storage();
    const std::string path = pathIn(storage.dataDirectory());
    const FileKind kind = storage.kindOf(path);
    // An unknown kind still goes on to the read, whose own error then tells what is wrong.
    if (kind != FileKind::regular && kind != FileKind::unknown) {
        keepUnrestoredFile = fileUnrestored = false;
        // Anything but a file is not ours to read, move or replace: the dashboard starts as
        // without a file, and saves fail until someone takes it away.
        if (kind != FileKind::none)
            owner.log("VVV::: settings: " + logQuote(path) + " is " + std::string(kindName(kind)) +
                          ", not a file; nothing restored",
                      LogLevel::warning);
        return std::nullopt;
    }
    std::string error;
    auto lines = storage.readAllLines(path, error);
    // restoreFails throws, so lines holds a value from here on.
    if (!lines) restoreFails(error);
    SettingsRecord::Reading reading = SettingsRecord::fromLines(*lines, base);
    // A line that does not parse sets no flag here: the file counts as unrestorable only once
    // restoreFails is called.
    if (!reading.failure.empty()) reading.failure = logQuote(path) + " " + reading.failure;
    return reading;
}

void SettingsFile::restoreFails(const std::string& why) {
    keepUnrestoredFile = true;
    fileUnrestored = true;
    throw ParseError("settings not restored: " + why);
}

void SettingsFile::restored() { keepUnrestoredFile = fileUnrestored = false; }

void SettingsFile::save(const Component& owner, const SettingsRecord& record) {
    const std::vector<std::string> lines = record.toLines();
    Storage& storage = owner.services().storage();
    const std::string path = pathIn(storage.dataDirectory());
    std::string error;
    bool saved = true;
    if (keepUnrestoredFile && storage.exists(path)) {
        // The stored bindings that did not restore would be lost with the old file.
        const std::string kept = path + ".broken";
        saved = storage.keepAside(path, kept, error);
        if (saved)
            owner.log("VVV::: settings file could not be restored; kept as " + kept,
                      LogLevel::warning);
        else
            error = "could not keep the unrestorable file: " + error;
    }
    if (saved) {
        // Cleared before the write: if the write fails, the next save does not keep aside again
        // whatever then stands at path. fileUnrestored stays set until a write succeeds.
        keepUnrestoredFile = false;
        saved = storage.writeAllLines(path, lines, error);
    }
    if (saved) {
        fileUnrestored = false;
        return;
    }
    // Reached when either the keeping aside or the write failed. Nothing in this class resets
    // givenUp, not even a later save that works.
    if (fileUnrestored) {
        givenUp = true;
        throw StorageError("settings could not be restored or replaced: " + error);
    }
    throw StorageError("settings not saved, old file kept: " + error);
}

}  // namespace cruscotto
