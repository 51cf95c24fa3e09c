#pragma once
// HTTP GET requests, waited for by stepped tasks (co_await untilDone(request)). Backends fill
// the request on the main thread when they are polled, once per frame.
#include <memory>
#include <string>

namespace cruscotto {

struct HttpRequest {
    std::string url;
    bool done = false;
    // Empty on success; otherwise what went wrong (an HTTP status of 400 or more is an error).
    std::string error;
    long status = 0;
    // The body, as text and as bytes alike.
    std::string body;
};
using HttpRequestRef = std::shared_ptr<HttpRequest>;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Issues a GET and returns at once; the request is done in a later poll (or at once).
    virtual HttpRequestRef get(const std::string& url) = 0;
    // Moves requests along without blocking; the engine calls it once per frame.
    virtual void poll() = 0;
};

}  // namespace cruscotto
