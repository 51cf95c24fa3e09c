#pragma once
// One-shot clips through SDL2_mixer: each play takes a free mixer channel, so overlapping
// clicks mix instead of cutting each other (16 channels; past that the oldest clip is cut).
// Clips are assets/sounds/NAME.wav, loaded on first use. The device may be opened later than
// construction (after the first frame is shown): clips asked for before then play as it opens.
// While nothing plays the device is paused (SDL's mixer is not called); a clip resumes it as it
// starts. Without a sound device it stays silent and says so once in the log.
#include <map>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/log.hpp"

struct Mix_Chunk;

namespace cruscotto {

struct MixerLibrary;

class SdlAudio final : public AudioOut {
public:
    enum class Open { now, later };
    SdlAudio(std::string soundsDir, Log& log, Open when = Open::now);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device, once; later calls do nothing.
    void open();
    void playOneShot(const AudioClip& clip, float volume) override;
    // Once a frame: pauses the device when the last clip has ended.
    void update();
    bool hasDevice() const { return open_; }
    bool paused() const { return paused_; }
    // Channels busy now (for tests of mixing).
    int playing() const;

private:
    Mix_Chunk* chunk(const std::string& name);

    std::string dir_;
    Log& log_;
    static constexpr std::size_t channels = 16;
    struct Waiting {
        std::string name;
        float volume;
    };

    const MixerLibrary* mix_ = nullptr;
    std::vector<Waiting> waiting_;
    bool tried_ = false;
    bool open_ = false;
    unsigned device_ = 0;  // SDL's id of the device the mixer opened; 0: not known
    bool paused_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;  // null: the clip could not be loaded
};

}  // namespace cruscotto
