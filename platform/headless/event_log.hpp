#pragma once
// The headless backends' shared record: one line per event, in the order they happen
// ("log: ...", "sound: forward 0.7", "get: URL", "open-url: URL", "launch: PACKAGE").
#include <functional>
#include <string>
#include <vector>

namespace cruscotto {

class EventLog {
public:
    void emit(std::string line);
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // Also hands every line to echo as it happens (the runner prints them).
    std::function<void(const std::string&)> echo;
    // The log lines only, without their "log: " prefix.
    std::vector<std::string> logLines() const;

private:
    std::vector<std::string> lines_;
};

}  // namespace cruscotto
