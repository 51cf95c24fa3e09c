#pragma once
// Debug log of the headless runtime: each line becomes a "log: " event.
#include "platform/headless/event_log.hpp"
#include "platform/log.hpp"

namespace cruscotto {

class HeadlessLog final : public Log {
public:
    explicit HeadlessLog(EventLog& events) : events_(events) {}
    void write(std::string_view line) override { events_.emit("log: " + std::string(line)); }

private:
    EventLog& events_;
};

}  // namespace cruscotto
