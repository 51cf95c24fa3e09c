#pragma once
// The log of the Linux runtime on standard error (or a stream a test gives): one line per
// entry, flushed at once so a crash loses nothing. Lines below the chosen level are dropped (by
// default the debug lines). A warning or error that comes again within a minute is held back
// and counted, so a failure in every frame costs a line a minute. Under systemd each line
// starts with its priority for the journal ("<7>" debug, "<4>" warning, "<3>" error).
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <unordered_map>

#include "platform/log.hpp"

namespace cruscotto {

class StderrLog final : public Log {
public:
    struct Options {
        LogLevel level = LogLevel::warning;  // the lowest level shown
        bool journal = false;                // lines carry their priority
    };
    // Seconds on a steady clock; the default is the machine's.
    using Clock = std::function<double()>;

    explicit StderrLog(std::ostream& out = std::cerr) : StderrLog(out, Options()) {}
    StderrLog(std::ostream& out, Options options, Clock clock = {});
    void line(LogLevel level, std::string_view text) override;

    // Whether file descriptor fd is the stream that JOURNAL_STREAM ("DEVICE:INODE") names, as
    // systemd sets it for a service whose output goes to the journal.
    static bool isJournalStream(const char* journalStream, int fd);

    static constexpr double repeatWindowSeconds = 60;

private:
    struct Shown {
        double at = 0;
        long heldBack = 0;
    };
    std::ostream& out_;
    Options options_;
    Clock clock_;
    std::unordered_map<std::string, Shown> shown_;
};

}  // namespace cruscotto
