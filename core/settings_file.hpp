#pragma once
// The settings file in the persistent data directory: a settings record saved whole, read back
// once a run. A file that does not restore is kept aside before a save replaces it; something
// that is not a file at its path is never read, moved or replaced.
#include <optional>
#include <string>

#include "core/settings_record.hpp"

namespace cruscotto {

class Component;

class SettingsFile {
public:
    // The file's path in a data directory given without a trailing separator.
    static std::string pathIn(const std::string& dataDirectory);

    // The record on disk read over base (SettingsRecord::fromLines, its failure led by the
    // file's path); none when there is nothing to restore: no file, or something that is not a
    // file, which is named in the log. Throws ParseError when the file cannot be read.
    std::optional<SettingsRecord::Reading> read(const Component& owner, const SettingsRecord& base);
    // The file failed to restore for why: the next save keeps it aside. Throws ParseError.
    [[noreturn]] void restoreFails(const std::string& why);
    // The file restored: the next save replaces it.
    void restored();
    // Replaces the file with the record, after keeping a file that failed to restore aside.
    // Throws StorageError when the file is not replaced.
    void save(const Component& owner, const SettingsRecord& record);
    // A save that would have replaced a file that failed to restore failed as well: the storage
    // refuses writes, and restoring again would only fail again.
    bool restoreGivenUp() const { return givenUp; }

private:
    // The file on disk failed to restore: keep it aside before anything replaces it.
    bool keepUnrestoredFile = false;
    // The file on disk failed to restore and no save has replaced it yet.
    bool fileUnrestored = false;
    bool givenUp = false;
};

}  // namespace cruscotto
