#pragma once
// Log of the headless runtime: each line, whatever its level, becomes a "log: " event.
#include "platform/headless/event_log.hpp"
#include "platform/log.hpp"

namespace cruscotto {

class HeadlessLog final : public Log {
public:
    explicit HeadlessLog(EventLog& events) : events_(events) {}
    void line(LogLevel, std::string_view text) override {
        events_.emit("log: " + std::string(text));
    }

private:
    EventLog& events_;
};

}  // namespace cruscotto
