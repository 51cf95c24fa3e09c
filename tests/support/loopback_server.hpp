#pragma once
// A real HTTP server on 127.0.0.1 for the tests (cpp-httplib on its own threads), with the
// replies the network can give: plain bodies, error statuses, redirects, a slow drip and
// bodies without a declared length.
#include <functional>
#include <memory>
#include <string>

namespace cruscotto::testing {

class LoopbackServer {
public:
    struct Reply {
        int status = 200;
        std::string contentType = "text/plain";
        std::string body;
        std::string location;    // a redirect target, sent with status 3xx
        std::string retryAfter;  // a Retry-After header, when not empty
        bool chunked = false;    // no Content-Length: the size is known only at the end
        double dripSeconds = 0;  // chunked, one byte of the body every dripSeconds

        static Reply ok(std::string body, std::string type = "text/plain") {
            return withStatus(200, std::move(body), std::move(type));
        }
        static Reply withStatus(int code, std::string body, std::string type = "text/plain") {
            Reply r;
            r.status = code;
            r.body = std::move(body);
            r.contentType = std::move(type);
            return r;
        }
        static Reply redirect(std::string to) {
            Reply r = withStatus(302, "");
            r.location = std::move(to);
            return r;
        }
        static Reply streamed(std::string body, double dripSeconds = 0) {
            Reply r = ok(std::move(body), "application/octet-stream");
            r.chunked = true;
            r.dripSeconds = dripSeconds;
            return r;
        }
    };
    using Handler = std::function<Reply(const std::string& path, const std::string& query)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void serve(const std::string& path, Reply reply);
    // Any path under prefix, answered by a function (a CGI program, say).
    void handle(const std::string& prefix, Handler handler);

    int port() const { return port_; }
    std::string url(const std::string& pathAndQuery) const;
    int hits() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace cruscotto::testing
