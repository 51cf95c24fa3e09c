#pragma once
// Files in the app's persistent data directory.
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.hpp"

namespace cruscotto {

// A write that asked for the file to change did not happen; the old file is whole.
struct StorageError : EngineError {
    using EngineError::EngineError;
};

class Storage {
public:
    virtual ~Storage() = default;
    // The directory path, without a trailing separator.
    virtual std::string dataDirectory() = 0;
    virtual bool exists(const std::string& path) = 0;
    // Every line without its line end (line feed, carriage return or both); a line end after
    // the last line adds no empty line. None, with the reason in error, when it cannot be read.
    virtual std::optional<std::vector<std::string>> readAllLines(const std::string& path,
                                                                 std::string& error) = 0;
    // Replaces the file with the lines, each ending in a line feed, all or nothing: on failure
    // the old content is whole and error says why.
    virtual bool writeAllLines(const std::string& path, const std::vector<std::string>& lines,
                               std::string& error) = 0;
    // Copies the file to copyPath, replacing what is there, with the same guarantee.
    virtual bool copyFile(const std::string& path, const std::string& copyPath,
                          std::string& error) = 0;
};

}  // namespace cruscotto
