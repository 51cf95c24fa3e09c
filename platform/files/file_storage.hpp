#pragma once
// Persistent data directory on a POSIX file system. Writes replace a file atomically: a temporary
// file in the same folder, flushed to the device, renamed over the old one, then the folder
// flushed, so a crash leaves the old file or the new one, never a mix. Reads are capped in size.
#include <string>

#include "platform/storage.hpp"

namespace cruscotto {

class FileStorage final : public Storage {
public:
    // syncToDevice false skips both flushes (for a scratch directory): still atomic against a
    // crash of the process, no longer against a power loss.
    explicit FileStorage(std::string directory, bool syncToDevice = true);

    void setDirectory(std::string directory) { directory_ = std::move(directory); }
    std::string dataDirectory() override { return directory_; }
    bool exists(const std::string& path) override;
    std::optional<std::vector<std::string>> readAllLines(const std::string& path,
                                                         std::string& error) override;
    bool writeAllLines(const std::string& path, const std::vector<std::string>& lines,
                       std::string& error) override;
    bool copyFile(const std::string& path, const std::string& copyPath,
                  std::string& error) override;

    // Bigger files are refused rather than read whole.
    static constexpr long long maxReadBytes = 1 << 20;

private:
    bool replaceWith(const std::string& path, const std::string& bytes, std::string& error);

    std::string directory_;
    bool sync_;
};

// Splits text at line feeds, carriage returns or both; a final line end adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

}  // namespace cruscotto
