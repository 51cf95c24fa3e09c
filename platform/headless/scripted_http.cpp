/*
 * Answers GETs from two tables: a URL's prefix picks a service, and the service's name picks the
 * reply. The request is filled and marked done inside the call, so poll has nothing to move along.
 * A reply is copied and not used up, so it serves every later GET until another replaces it.
 */
#include "platform/headless/scripted_http.hpp"

#include <algorithm>
#include <span>

#include "text/number_format.hpp"

namespace cruscotto {

void ScriptedHttp::route(std::string service, std::string baseUrl) {
    routes_.emplace_back(std::move(baseUrl), std::move(service));
    // Longest base first, so "http://h/img" wins over "http://h".
    std::stable_sort(routes_.begin(), routes_.end(),
                     [](auto& a, auto& b) { return a.first.size() > b.first.size(); });
}

void ScriptedHttp::answer(const std::string& service, Reply reply) {
    replies_[service] = std::move(reply);
}

std::string ScriptedHttp::serviceOf(const std::string& url) const {
    for (auto& [base, service] : routes_)
        if (url.rfind(base, 0) == 0) return service;
    return {};
}

HttpRequestRef ScriptedHttp::get(const std::string& url, const ReplyLimits& limits) {
    auto req = std::make_shared<HttpRequest>();
    req->url = url;
    events_.emit("get: " + url);
    ++requestCount_;
    req->done = true;
    auto it = replies_.find(serviceOf(url));
    if (it == replies_.end()) {
        req->error = "offline";
        return req;
    }
    const Reply& reply = it->second;
    req->status = reply.status;
    req->error = reply.error;
    if (!req->error.empty()) return req;
    // A cap of 0 sets no limit, and a body of exactly the cap passes: with 100, 100 bytes are kept
    // and 101 fail with an empty body.
    if (limits.maxBytes > 0 && reply.body.size() > size_t(limits.maxBytes)) {
        // As the network client says it.
        req->error = "reply body larger than " + numbers::integer(limits.maxBytes) + " bytes";
        return req;
    }
    // Copied before the status check, so a 404 keeps its body beside the error.
    req->body = reply.body;
    if (req->status >= 400) {
        req->error = "HTTP/1.1 " + numbers::integer(req->status);
        return req;
    }
    if (limits.picture) {
        auto bytes =
            std::span(reinterpret_cast<const std::uint8_t*>(req->body.data()), req->body.size());
        req->picture = pictures_.decode(bytes, req->pictureError, *limits.picture);
        // The decoder reads straight from this body, so it may go only afterwards. A failed decode
        // keeps it, with the reason in pictureError and error still empty.
        if (req->picture) req->body.clear();
    }
    return req;
}

}  // namespace cruscotto
