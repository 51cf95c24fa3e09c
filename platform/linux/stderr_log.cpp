// The Linux runtime's log (see the header): level filter, repeat hold-back, journal priorities.
#include "platform/linux/stderr_log.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

namespace cruscotto {

namespace {

// Reaching this many remembered lines sets off the sweep in line(), which keeps the map from
// growing without end.
constexpr size_t rememberedLines = 512;

const char* priority(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "<7>";
        case LogLevel::warning:
            return "<4>";
        case LogLevel::error:
            return "<3>";
    }
    // Any level without a case of its own gets this priority.
    return "<6>";
}

// A line break inside an entry would start a line the journal takes for another entry.
std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

}  // namespace

StderrLog::StderrLog(std::ostream& out, Options options, Clock clock)
    : out_(out), options_(options), clock_(std::move(clock)) {
    // A steady clock does not jump when the system time is set, so the repeat window keeps its
    // length.
    if (!clock_)
        clock_ = [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
}

void StderrLog::line(LogLevel level, std::string_view text) {
    // The comparison relies on LogLevel listing its levels from least to most severe.
    if (level < options_.level) return;
    std::string shown = oneLine(text);
    // Debug lines skip the hold-back: each one that passes the level filter is written, and none
    // takes up room in shown_.
    if (level != LogLevel::debug) {
        const double now = clock_();
        if (shown_.size() >= rememberedLines) {
            // Entries whose window has passed hold nothing back any more, so they go first; erase
            // returns the next iterator, which keeps the loop valid.
            for (auto it = shown_.begin(); it != shown_.end();)
                it = now - it->second.at >= repeatWindowSeconds ? shown_.erase(it) : std::next(it);
            // Hundreds of distinct failures within a minute: start counting afresh.
            if (shown_.size() >= rememberedLines) shown_.clear();
        }
        // The priority is part of the key, so the same text as a warning and as an error is
        // counted apart. try_emplace leaves an entry that exists untouched, so its time and count
        // can be read below.
        auto [it, first] = shown_.try_emplace(priority(level) + shown, Shown{now, 0});
        if (!first) {
            Shown& s = it->second;
            // The window runs from the last line written, not the last one held back: an error at
            // 0, 20, 40 and 61 seconds is written at 0 and again at 61 with "(repeated 2 times)".
            if (now - s.at < repeatWindowSeconds) {
                ++s.heldBack;
                return;
            }
            if (s.heldBack > 0) shown += " (repeated " + std::to_string(s.heldBack) + " times)";
            s = Shown{now, 0};
        }
    }
    if (options_.journal) out_ << priority(level);
    out_ << shown << std::endl;
}

bool StderrLog::isJournalStream(const char* journalStream, int fd) {
    if (!journalStream || !*journalStream) return false;
    char* end = nullptr;
    const unsigned long long device = std::strtoull(journalStream, &end, 10);
    // Both numbers must have digits and the text must end after the second, so "8:" or "8:12x" is
    // no match.
    if (end == journalStream || *end != ':') return false;
    const char* inodeText = end + 1;
    const unsigned long long inode = std::strtoull(inodeText, &end, 10);
    if (end == inodeText || *end != '\0') return false;
    // The variable can be inherited by a process whose output was redirected since, so it counts
    // only if fd really has that device and inode.
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    return static_cast<unsigned long long>(st.st_dev) == device &&
           static_cast<unsigned long long>(st.st_ino) == inode;
}

}  // namespace cruscotto
