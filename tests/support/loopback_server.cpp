/*
 * A background thread runs the HTTP server, and every GET ends up in Impl::answer, which picks a
 * route, calls its handler and sends the Reply whole or in chunks. Tests add routes from their own
 * thread while requests are served, so the routes are guarded by the mutex, while the hit count
 * and the stopping flag are atomic. The constructor returns once the server runs or after about
 * two seconds of waiting.
 */
#include "tests/support/loopback_server.hpp"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "text/number_format.hpp"

namespace cruscotto::testing {

struct LoopbackServer::Impl {
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<int> hits{0};
    std::mutex mutex;
    struct Route {
        std::string path;
        bool exact;
        Handler handler;
    };
    std::vector<Route> routes;  // exact paths first, then prefixes in the order given

    void answer(const httplib::Request& req, httplib::Response& res) {
        // Counted before the lookup, so requests answered with 404 are included.
        ++hits;
        Handler h;
        {
            // The handler is copied out and called after the lock is released, so a slow one
            // doesn't block serve(), handle() or other requests.
            std::lock_guard lock(mutex);
            // The first match wins: with prefixes "/a" and then "/a/b", a request for "/a/b/c"
            // goes to "/a".
            for (auto& r : routes)
                if (r.exact ? req.path == r.path : req.path.rfind(r.path, 0) == 0) {
                    h = r.handler;
                    break;
                }
        }
        if (!h) {
            res.status = 404;
            return;
        }
        // The query as sent, undecoded, as a CGI program expects it.
        const auto mark = req.target.find('?');
        std::string query = mark == std::string::npos ? "" : req.target.substr(mark + 1);
        Reply r = h(req.path, query);
        res.status = r.status;
        if (!r.location.empty()) res.set_header("Location", r.location);
        if (!r.retryAfter.empty()) res.set_header("Retry-After", r.retryAfter);
        if (!r.chunked && r.dripSeconds <= 0) {
            res.set_content(r.body, r.contentType.c_str());
            return;
        }
        // The provider runs after this function has returned, so the body is kept alive by shared
        // ownership.
        auto body = std::make_shared<std::string>(std::move(r.body));
        const double drip = r.dripSeconds;
        res.set_chunked_content_provider(
            r.contentType, [this, body, drip](size_t offset, httplib::DataSink& sink) {
                // The offset is the number of body bytes already sent. A dripped "abc" takes three
                // calls of one byte each, and a fourth, at offset 3, ends the reply; an empty body
                // ends on the first call.
                if (offset >= body->size() || stopping) {
                    sink.done();
                    return true;
                }
                if (drip <= 0) {
                    sink.write(body->data() + offset, body->size() - offset);
                    return true;
                }
                // Sleep in small slices so that stopping the server is never held up.
                auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(drip);
                while (std::chrono::steady_clock::now() < until && !stopping)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return sink.write(body->data() + offset, 1);
            });
    }
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
    impl_->server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        impl_->answer(req, res);
    });
    impl_->server.set_keep_alive_max_count(1);
    port_ = impl_->server.bind_to_any_port("127.0.0.1");
    // The socket listens from here on, so a client may connect before the thread runs.
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // stop() before the loop runs would be lost and leave the thread listening for ever.
    for (int i = 0; i < 2000 && !impl_->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    // Set before stop() and the join, so that a drip in progress leaves its wait within a slice
    // instead of sleeping out its full interval.
    impl_->stopping = true;
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

// Inserted at the front, so serving a path again overrides its earlier reply.
void LoopbackServer::serve(const std::string& path, Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes.insert(
        impl_->routes.begin(),
        {path, true, [reply](const std::string&, const std::string&) { return reply; }});
}

void LoopbackServer::handle(const std::string& prefix, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes.push_back({prefix, false, std::move(handler)});
}

std::string LoopbackServer::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + numbers::integer(port_) + pathAndQuery;
}

int LoopbackServer::hits() const { return impl_->hits; }

}  // namespace cruscotto::testing
