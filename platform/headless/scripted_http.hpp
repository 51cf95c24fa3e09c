#pragma once
// HTTP client of the headless runtime: answers from the script, never the network. A URL is
// served by the service whose base URL it starts with (ip, geo, weather, icon, map); every
// GET becomes a "get: URL" event, with secrets masked.
#include <map>
#include <string>
#include <vector>

#include "platform/headless/event_log.hpp"
#include "platform/http_client.hpp"

namespace cruscotto {

class ScriptedHttp final : public HttpClient {
public:
    struct Reply {
        long status = 200;
        std::string body;
        std::string error;  // non-empty: the request fails with this text
    };

    explicit ScriptedHttp(EventLog& events) : events_(events) {}

    void route(std::string service, std::string baseUrl);
    void answer(const std::string& service, Reply reply);
    // Texts never to appear in an event (an API key); shown as "***".
    void addSecret(std::string secret);

    HttpRequestRef get(const std::string& url) override;
    void poll() override {}

    std::string masked(std::string text) const;
    const std::vector<std::string>& requested() const { return requested_; }

private:
    std::string serviceOf(const std::string& url) const;

    EventLog& events_;
    std::vector<std::pair<std::string, std::string>> routes_;  // base URL, service
    std::map<std::string, Reply> replies_;
    std::vector<std::string> secrets_;
    std::vector<std::string> requested_;
};

}  // namespace cruscotto
