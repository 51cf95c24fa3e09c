#pragma once
// The log: one line per call, exactly as the system words it, at one of three levels. Debug
// lines are the dashboard's running commentary, for whoever asks for them; a warning says that
// something was refused or left out and the dashboard goes on; an error, that a routine failed.
#include <string_view>

namespace cruscotto {

enum class LogLevel { debug, warning, error };

class Log {
public:
    virtual ~Log() = default;
    virtual void line(LogLevel level, std::string_view text) = 0;

    // A debug line.
    void write(std::string_view text) { line(LogLevel::debug, text); }
    void warning(std::string_view text) { line(LogLevel::warning, text); }
    void error(std::string_view text) { line(LogLevel::error, text); }
};

}  // namespace cruscotto
