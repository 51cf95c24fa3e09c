#pragma once
// A temporary assets folder holding just the pictures a test names (resources/NAME.png, each
// a real 1x1 PNG), removed with the object.
#include <string>
#include <vector>

namespace cruscotto::testing {

class AssetDir {
public:
    explicit AssetDir(const std::vector<std::string>& pictures);
    ~AssetDir();
    AssetDir(const AssetDir&) = delete;
    AssetDir& operator=(const AssetDir&) = delete;

    const std::string& path() const { return dir; }
    // "prefix1" .. "prefixN".
    static std::vector<std::string> numbered(const std::string& prefix, int from, int to);

private:
    std::string dir;
};

}  // namespace cruscotto::testing
