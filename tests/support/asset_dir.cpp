/*
 * Each name becomes a file under resources holding the same small PNG, and the destructor removes
 * the whole folder without throwing.
 */
#include "tests/support/asset_dir.hpp"

#include <filesystem>

#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"
#include "text/number_format.hpp"

namespace cruscotto::testing {

namespace fs = std::filesystem;

AssetDir::AssetDir(const std::vector<std::string>& pictures)
    : dir(makeTempDir("cruscotto-assets")) {
    const std::vector<std::uint8_t> png = solidPng(1, 1, 0xffffffffu);
    for (const auto& name : pictures) {
        // A name may contain folders: "a/b" gives resources/a/b.png, so the parent is created
        // first.
        fs::path file = fs::path(dir) / "resources" / (name + ".png");
        fs::create_directories(file.parent_path());
        writeBytes(file.string(), png);
    }
    fs::create_directories(fs::path(dir) / "resources");
}

AssetDir::~AssetDir() {
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Both ends count: 2 to 4 yields three names, from above to yields none.
std::vector<std::string> AssetDir::numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> out;
    for (int n = from; n <= to; ++n) out.push_back(prefix + numbers::integer(n));
    return out;
}

}  // namespace cruscotto::testing
