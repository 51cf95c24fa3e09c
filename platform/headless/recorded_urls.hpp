#pragma once
// URLs handed to other apps in the headless runtime: "open-url: URL" events.
#include "platform/headless/event_log.hpp"
#include "platform/url_opener.hpp"

namespace cruscotto {

class RecordedUrls final : public UrlOpener {
public:
    explicit RecordedUrls(EventLog& events) : events_(events) {}
    void openUrl(const std::string& url) override { events_.emit("open-url: " + url); }

private:
    EventLog& events_;
};

}  // namespace cruscotto
