#include "platform/headless/scripted_http.hpp"

#include <algorithm>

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

void ScriptedHttp::addSecret(std::string secret) {
    if (!secret.empty()) secrets_.push_back(std::move(secret));
}

std::string ScriptedHttp::masked(std::string text) const {
    for (auto& s : secrets_)
        for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 3))
            text.replace(at, s.size(), "***");
    return text;
}

std::string ScriptedHttp::serviceOf(const std::string& url) const {
    for (auto& [base, service] : routes_)
        if (url.rfind(base, 0) == 0) return service;
    return {};
}

HttpRequestRef ScriptedHttp::get(const std::string& url) {
    auto req = std::make_shared<HttpRequest>();
    req->url = url;
    std::string shown = masked(url);
    events_.emit("get: " + shown);
    requested_.push_back(shown);
    auto it = replies_.find(serviceOf(url));
    if (it == replies_.end()) {
        req->error = "offline";
    } else {
        req->status = it->second.status;
        req->body = it->second.body;
        req->error = it->second.error;
        if (req->error.empty() && req->status >= 400)
            req->error = "HTTP/1.1 " + std::to_string(req->status);
    }
    req->done = true;
    return req;
}

}  // namespace cruscotto
