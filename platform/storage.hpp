#pragma once
// Files in the app's persistent data directory.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.hpp"

namespace cruscotto {

// A write that asked for the file to change did not happen; the old file is whole.
struct StorageError : EngineError {
    using EngineError::EngineError;
};

// What stands at a path, symbolic links followed.
enum class FileKind {
    none,  // nothing, or a link to nothing
    regular,
    directory,
    fifo,
    device,
    socket,
    unknown,  // the path could not be examined (no permission, an I/O error)
};

// "a directory", "a FIFO", ... as it stands in a log line.
inline std::string_view kindName(FileKind kind) {
    switch (kind) {
        case FileKind::none:
            return "nothing";
        case FileKind::regular:
            return "a file";
        case FileKind::directory:
            return "a directory";
        case FileKind::fifo:
            return "a FIFO";
        case FileKind::device:
            return "a device";
        case FileKind::socket:
            return "a socket";
        case FileKind::unknown:
            break;
    }
    return "something that cannot be examined";
}

class Storage {
public:
    virtual ~Storage() = default;
    // The directory path, without a trailing separator.
    virtual std::string dataDirectory() = 0;
    virtual FileKind kindOf(const std::string& path) = 0;
    bool exists(const std::string& path) { return kindOf(path) == FileKind::regular; }
    // Every line without its line end (line feed, carriage return or both); a line end after
    // the last line adds no empty line. None, with the reason in error, when it cannot be read.
    virtual std::optional<std::vector<std::string>> readAllLines(const std::string& path,
                                                                 std::string& error) = 0;
    // Replaces the file with the lines, each ending in a line feed, all or nothing: on failure
    // the old content is whole and error says why. Only a regular file is replaced: a directory,
    // FIFO, device or socket at the path is left as it is and the write fails.
    virtual bool writeAllLines(const std::string& path, const std::vector<std::string>& lines,
                               std::string& error) = 0;
    // Keeps the file as it stands under keptPath, without reading it, so that a write may
    // replace it. The copies kept earlier move to keptPath.1, keptPath.2, ... and the oldest of
    // keptCopies goes.
    virtual bool keepAside(const std::string& path, const std::string& keptPath,
                           std::string& error) = 0;
    static constexpr int keptCopies = 3;
};

}  // namespace cruscotto
