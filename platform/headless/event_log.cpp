/*
 * Masks the secrets in each line before it is streamed or kept, so a secret must be added before
 * the lines that carry it.
 */
#include "platform/headless/event_log.hpp"

#include "text/url_encoding.hpp"

namespace cruscotto {

void EventLog::emit(std::string line) {
    for (auto& secret : secrets_) line = maskSecret(line, secret);
    if (sink_)
        sink_(line);
    else
        lines_.push_back(std::move(line));
}

void EventLog::addSecret(std::string secret) {
    if (!secret.empty()) secrets_.push_back(std::move(secret));
}

std::vector<std::string> EventLog::logLines() const {
    std::vector<std::string> out;
    // Searching back from position 0 tests the prefix alone.
    for (auto& l : lines_)
        if (l.rfind("log: ", 0) == 0) out.push_back(l.substr(5));
    return out;
}

}  // namespace cruscotto
