#include "platform/headless/event_log.hpp"

namespace cruscotto {

void EventLog::emit(std::string line) {
    if (echo) echo(line);
    lines_.push_back(std::move(line));
}

std::vector<std::string> EventLog::logLines() const {
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.rfind("log: ", 0) == 0) out.push_back(l.substr(5));
    return out;
}

}  // namespace cruscotto
