/*
 * Makes a uniquely named folder and, for TempDir, deletes it recursively.
 */
#include "platform/files/temp_dir.hpp"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace cruscotto {

namespace fs = std::filesystem;

std::string makeTempDir(std::string_view prefix, const std::string& parent) {
    fs::path base = parent.empty() ? fs::temp_directory_path() : fs::path(parent);
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    // Overwrites the six X in place, so pattern then holds the real folder name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " +
                                 std::strerror(errno));
    return pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // With ec a failure is dropped; thrown out of a destructor it would end the program.
    fs::remove_all(path, ec);
}

}  // namespace cruscotto
