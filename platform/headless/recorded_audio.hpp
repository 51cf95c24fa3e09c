#pragma once
// Audio of the headless runtime: each one-shot becomes a "sound: CLIP VOLUME" event.
#include "platform/audio.hpp"
#include "platform/headless/event_log.hpp"

namespace cruscotto {

class RecordedAudio final : public AudioOut {
public:
    explicit RecordedAudio(EventLog& events) : events_(events) {}
    void playOneShot(const AudioClip& clip, float volume) override;

private:
    EventLog& events_;
};

}  // namespace cruscotto
