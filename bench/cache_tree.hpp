#pragma once
// A cache folder of many entries, as a long time of driving with XYZ tiles leaves it: the tiles
// of one server under tile/SERVER/ZOOM/X/Y.entry, each a kept tile's header and a small PNG's
// worth of bytes, in folders of a few hundred. Made once in bench-data/ and used again.
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_support.hpp"
#include "platform/files/cache_folder.hpp"
#include "platform/maps/xyz_tiles.hpp"

namespace cruscotto::bench {

// The cache folder (its root), with entries entries; empty for none.
inline std::string cacheTree(int entries) {
    namespace fs = std::filesystem;
    const std::string root = dataFolder("cache-" + std::to_string(entries)) + "/cache";
    if (fs::exists(root)) return root;
    const std::string part = root + ".part";
    fs::remove_all(part);
    fs::create_directories(part);
    const std::string entry = CacheFolder::encode(XyzTiles::encode({std::string(600, 'p'), 2e9}));
    constexpr int perFolder = 400;
    for (int i = 0; i < entries; ++i) {
        const std::string folder =
            part + "/tile/0123456789abcdef/18/" + std::to_string(140000 + i / perFolder);
        if (i % perFolder == 0) fs::create_directories(folder);
        std::ofstream(folder + "/" + std::to_string(96000 + i % perFolder) + ".entry",
                      std::ios::binary)
            << entry;
    }
    fs::rename(part, root);
    return root;
}

}  // namespace cruscotto::bench
