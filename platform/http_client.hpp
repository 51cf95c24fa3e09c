#pragma once
// HTTP GET requests, waited for by stepped tasks (co_await untilDone(request)). Backends fill
// the request on the main thread when they are polled, once per frame.
#include <memory>
#include <optional>
#include <string>

#include "platform/image_decoder.hpp"
#include "platform/pending.hpp"

namespace cruscotto {

// What a reply may be, so that each request holds no more than its reply needs.
struct ReplyLimits {
    // A longer body fails the request (0: only the client's overall cap applies).
    long maxBytes = 0;
    // Set for a picture: the client decodes the body within these limits, off the frame,
    // before the request is done.
    std::optional<PictureLimits> picture;

    static ReplyLimits text(long maxBytes) { return {maxBytes, std::nullopt}; }
    static ReplyLimits image(long maxBytes, PictureLimits limits) { return {maxBytes, limits}; }
};

struct HttpRequest : Pending {
    std::string url;
    // Empty on success; otherwise what went wrong (an HTTP status of 400 or more is an error).
    std::string error;
    long status = 0;
    // The reply's caching headers, as they came (empty when absent), for the map tiles' cache.
    std::string cacheControl;
    std::string expires;
    // When a busy server (429, 503) may be asked again, as it came (empty when absent).
    std::string retryAfter;
    // The body, as text and as bytes alike; a picture's body is dropped once it is decoded.
    std::string body;
    // For a picture that came without error: the decoded image, or none with the reason.
    std::optional<Image> picture;
    std::string pictureError;
};
using HttpRequestRef = std::shared_ptr<HttpRequest>;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Issues a GET and returns at once; the request is done in a later poll (or at once).
    virtual HttpRequestRef get(const std::string& url, const ReplyLimits& limits) = 0;
    // Moves requests along without blocking; the engine calls it once per frame.
    virtual void poll() = 0;
};

}  // namespace cruscotto
