#pragma once
// ALSA's own messages ("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default"),
// which libasound prints on standard error while SDL opens the audio device, so that a car PC
// without a sound card would start with a screenful of them before the one line that says it
// runs silently. While an AlsaMessages lives they go to the debug log, from the thread that made
// it; from then on, and from other threads (SDL's audio thread), they are dropped.
#include "platform/log.hpp"

namespace cruscotto {

class AlsaMessages {
public:
    explicit AlsaMessages(Log& log);
    ~AlsaMessages();
    AlsaMessages(const AlsaMessages&) = delete;
    AlsaMessages& operator=(const AlsaMessages&) = delete;
};

}  // namespace cruscotto
