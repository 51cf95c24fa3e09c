#pragma once
// Fresh scratch folders (mkdtemp), for the headless runner's data directory, the tests, the
// benchmarks and the fuzz targets. Only TempDir removes its folder; makeTempDir leaves it.
#include <string>
#include <string_view>

namespace cruscotto {

// A new folder named prefix-XXXXXX under parent (the system's temporary folder when parent is
// empty). Throws std::runtime_error when none can be made.
std::string makeTempDir(std::string_view prefix, const std::string& parent = {});

// A new folder that goes, with everything in it, when this does.
struct TempDir {
    explicit TempDir(std::string_view prefix = "cruscotto-test", const std::string& parent = {})
        : path(makeTempDir(prefix, parent)) {}
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

}  // namespace cruscotto
