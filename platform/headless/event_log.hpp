#pragma once
// The headless backends' shared record: one line per event, in the order they happen
// ("log: ...", "sound: forward 0.7", "get: URL", "open-url: URL", "launch: PACKAGE").
// Tests keep the lines to look at; a runner streams them out and keeps none, so a run of any
// length holds no record of its events. Secrets never appear in a line, in any form.
#include <functional>
#include <string>
#include <vector>

namespace cruscotto {

class EventLog {
public:
    void emit(std::string line);
    // From now on every line goes to sink as it happens, and none is kept.
    void streamTo(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
    // The lines kept since the last clear (none while streaming).
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // The log lines only, without their "log: " prefix.
    std::vector<std::string> logLines() const;
    // A text never to appear in a line (an API key): shown as "***" raw or URL-encoded.
    void addSecret(std::string secret);

private:
    std::function<void(const std::string&)> sink_;
    std::vector<std::string> lines_;
    std::vector<std::string> secrets_;
};

}  // namespace cruscotto
