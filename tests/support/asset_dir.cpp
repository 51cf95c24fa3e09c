#include "tests/support/asset_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/number_format.hpp"

namespace cruscotto::testing {

namespace fs = std::filesystem;

namespace {
// A 1x1 opaque white PNG.
const unsigned char onePixelPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0x0f, 0x04, 0x00, 0x09, 0xfb, 0x03, 0xfd, 0xfb, 0x5e, 0x6b, 0x2b,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
}  // namespace

AssetDir::AssetDir(const std::vector<std::string>& pictures) {
    std::string templ = (fs::temp_directory_path() / "cruscotto-assets-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
    dir = templ;
    fs::create_directories(fs::path(dir) / "resources");
    for (const auto& name : pictures) {
        fs::path file = fs::path(dir) / "resources" / (name + ".png");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(onePixelPng), sizeof onePixelPng);
    }
}

AssetDir::~AssetDir() {
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::vector<std::string> AssetDir::numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> out;
    for (int n = from; n <= to; ++n) out.push_back(prefix + numbers::integer(n));
    return out;
}

}  // namespace cruscotto::testing
