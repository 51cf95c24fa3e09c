/*
 * Serves one tile image for every address of the form /tiles/z/x/y.png and records the requests.
 * httplib's threads run Impl::serve, which updates the counters and lists, then replies as the
 * owner's mode says at that moment, so a test may switch modes while the server runs. The mutex
 * guards the lists, the counters are atomic, and the tile is set before the thread starts and only
 * read afterwards.
 */
#include "tests/support/tile_server.hpp"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "tests/support/png_writer.hpp"

namespace cruscotto::testing {

struct TileServer::Impl {
    TileServer& owner;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string tile;
    std::atomic<bool> stopping{false};
    std::atomic<int> atOnce{0};
    mutable std::mutex mutex;
    std::vector<std::string> asked;
    std::set<std::string> agents;

    explicit Impl(TileServer& o) : owner(o) {}

    void serve(const httplib::Request& req, httplib::Response& res) {
        const int now = ++atOnce;
        // Raises the maximum without a lock. A failed exchange reloads seen: with now = 3 and seen
        // = 2, another thread storing 4 meanwhile makes seen 4 and ends the loop.
        for (int seen = owner.mostAtOnce;
             now > seen && !owner.mostAtOnce.compare_exchange_weak(seen, now);) {
        }
        {
            std::lock_guard lock(mutex);
            asked.push_back(req.path);
            agents.insert(req.get_header_value("User-Agent"));
        }
        switch (owner.mode.load()) {
            case Mode::answer:
                res.set_header("Cache-Control", "max-age=86400");
                res.set_content(tile, "image/png");
                break;
            case Mode::refuse:
                res.status = 403;
                res.set_content("Access blocked", "text/plain");
                break;
            case Mode::drip:
                res.set_chunked_content_provider(
                    "image/png", [this](size_t offset, httplib::DataSink& sink) {
                        // Short sleeps, so that stopping is never held up.
                        for (int i = 0; i < 40 && !stopping; ++i)
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        if (stopping || offset >= tile.size()) {
                            sink.done();
                            return true;
                        }
                        return sink.write(tile.data() + offset, 1);
                    });
                break;
        }
        --atOnce;
    }
};

TileServer::TileServer(std::string tile) : impl_(std::make_unique<Impl>(*this)) {
    if (tile.empty()) {
        const auto bytes = solidPng(256, 256, 0x2864a0ff);
        tile.assign(bytes.begin(), bytes.end());
    }
    impl_->tile = std::move(tile);
    // Only numeric addresses match; httplib answers others with 404, and they don't appear in
    // asked().
    impl_->server.Get(
        R"(/tiles/(\d+)/(\d+)/(\d+)\.png)",
        [this](const httplib::Request& req, httplib::Response& res) { impl_->serve(req, res); });
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // Waits up to about two seconds for the loop to run, because a stop() before that would not
    // end it.
    for (int i = 0; i < 2000 && !impl_->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TileServer::~TileServer() { stop(); }

// May be called again, as the destructor does: joinable() lets the thread be joined only once.
// stopping is set first so that a drip ends without sending the rest of its bytes.
void TileServer::stop() {
    impl_->stopping = true;
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string TileServer::urlTemplate() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/tiles/{z}/{x}/{y}.png";
}

std::vector<std::string> TileServer::asked() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->asked;
}

std::set<std::string> TileServer::agents() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->agents;
}

}  // namespace cruscotto::testing
