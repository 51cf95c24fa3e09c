#include "platform/sdl/alsa_messages.hpp"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

namespace cruscotto {

namespace {

Log* target = nullptr;
std::thread::id owner;

void toLog(const char* file, int line, const char* function, int, const char* format, ...) {
    if (!target || std::this_thread::get_id() != owner) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    target->write("audio: ALSA " + std::string(file ? file : "?") + ":" + std::to_string(line) +
                  " (" + (function ? function : "?") + ") " + text);
}

}  // namespace

// The handler stays: libasound is loaded for the whole run once SDL has opened it.
AlsaMessages::AlsaMessages(Log& log) {
    target = &log;
    owner = std::this_thread::get_id();
    snd_lib_error_set_handler(toLog);
}

AlsaMessages::~AlsaMessages() { target = nullptr; }

}  // namespace cruscotto
