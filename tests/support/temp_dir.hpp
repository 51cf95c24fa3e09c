#pragma once
// A fresh directory under the system's temporary folder, and its removal.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace cruscotto::testing {

inline std::string makeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    return pattern;
}

// Removes its directory when it goes.
struct TempDir {
    explicit TempDir(const std::string& prefix = "cruscotto-test") : path(makeTempDir(prefix)) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

}  // namespace cruscotto::testing
