/*
 * Turns each one-shot into a line of the event log, without playing anything.
 */
#include "platform/headless/recorded_audio.hpp"

#include "text/number_format.hpp"

namespace cruscotto {

void RecordedAudio::playOneShot(const AudioClip& clip, float volume) {
    events_.emit("sound: " + clip.name + " " + numbers::general(volume));
}

}  // namespace cruscotto
