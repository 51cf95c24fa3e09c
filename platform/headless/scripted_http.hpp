#pragma once
// HTTP client of the headless runtime: answers from the script, never the network. A URL is
// served by the service whose base URL it starts with (ip, geo, weather, icon, map); every
// GET becomes a "get: URL" event. Replies keep to the request's size cap, and a picture is
// decoded at once, so a scripted run stays the same from frame to frame.
#include <map>
#include <string>
#include <vector>

#include "platform/headless/event_log.hpp"
#include "platform/http_client.hpp"
#include "platform/image_decoder.hpp"

namespace cruscotto {

class ScriptedHttp final : public HttpClient {
public:
    struct Reply {
        long status = 200;
        std::string body;
        std::string error;  // non-empty: the request fails with this text
    };

    ScriptedHttp(EventLog& events, ImageDecoder& pictures) : events_(events), pictures_(pictures) {}

    void route(std::string service, std::string baseUrl);
    void answer(const std::string& service, Reply reply);

    HttpRequestRef get(const std::string& url, const ReplyLimits& limits) override;
    void poll() override {}

    // GETs issued so far.
    long requestCount() const { return requestCount_; }

private:
    std::string serviceOf(const std::string& url) const;

    EventLog& events_;
    ImageDecoder& pictures_;
    std::vector<std::pair<std::string, std::string>> routes_;  // base URL, service
    std::map<std::string, Reply> replies_;
    long requestCount_ = 0;
};

}  // namespace cruscotto
