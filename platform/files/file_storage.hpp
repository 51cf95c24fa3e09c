#pragma once
// Persistent data directory on a POSIX file system. Writes replace a file atomically: a temporary
// file in the same folder, created new (never through a link), flushed to the device, renamed
// over the old one, then the folder flushed, so a crash or a power loss leaves the old file or the
// new one, never a mix. Reads are capped in size. Two processes saving to one folder at the same
// moment are not kept apart.
#include <string>
#include <string_view>

#include "platform/files/posix_calls.hpp"
#include "platform/storage.hpp"

namespace cruscotto {

class FileStorage final : public Storage {
public:
    // syncToDevice false skips both flushes (for a scratch directory): still atomic against a
    // crash of the process, no longer against a power loss.
    explicit FileStorage(std::string directory, bool syncToDevice = true,
                         PosixCalls& calls = PosixCalls::system());

    void setDirectory(std::string directory) { directory_ = std::move(directory); }
    std::string dataDirectory() override { return directory_; }
    FileKind kindOf(const std::string& path) override;
    std::optional<std::vector<std::string>> readAllLines(const std::string& path,
                                                         std::string& error) override;
    bool writeAllLines(const std::string& path, const std::vector<std::string>& lines,
                       std::string& error) override;
    // Replaces the file with the bytes, the same way.
    bool writeBytes(const std::string& path, std::string_view bytes, std::string& error) {
        return replaceWith(path, bytes, error);
    }
    // A hard link, so the kept file costs neither a copy nor the time to make one; on a file
    // system without hard links the file itself moves, and the write that follows puts a new
    // one in its place.
    bool keepAside(const std::string& path, const std::string& keptPath,
                   std::string& error) override;

    // Bigger files are refused rather than read whole.
    static constexpr long long maxReadBytes = 1 << 20;

private:
    bool replaceWith(const std::string& path, std::string_view bytes, std::string& error);
    void makeFolder(const std::string& folder);
    void flushFolder(const std::string& folder);

    std::string directory_;
    bool sync_;
    PosixCalls& calls_;
};

// Splits text at line feeds, carriage returns or both; a final line end adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace cruscotto
