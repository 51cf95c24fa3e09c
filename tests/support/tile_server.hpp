#pragma once
// An XYZ tile server on 127.0.0.1 for the tests and benchmarks (cpp-httplib on its own
// threads): every tile the same 256-pixel PNG, with a day's Cache-Control; or refused with 403;
// or dripped a byte every 200 ms; or gone once stopped. It counts what it was asked, how many
// at once at most, and the User-Agents it saw.
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace cruscotto::testing {

class TileServer {
public:
    enum class Mode { answer, refuse, drip };

    // tile: the PNG every tile is (a solid colour when empty).
    explicit TileServer(std::string tile = {});
    ~TileServer();
    TileServer(const TileServer&) = delete;
    TileServer& operator=(const TileServer&) = delete;

    // Closes the port and ends every reply under way: the server has gone away.
    void stop();
    // "http://127.0.0.1:PORT/tiles/{z}/{x}/{y}.png"
    std::string urlTemplate() const;

    std::atomic<Mode> mode{Mode::answer};
    std::atomic<int> mostAtOnce{0};
    std::vector<std::string> asked() const;
    std::set<std::string> agents() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cruscotto::testing
