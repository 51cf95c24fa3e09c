/*
 * Plays short clips through SDL2_mixer, and carries on silently when the mixer or device cannot be
 * opened. Clips requested before open() wait in a queue that open() plays once the device runs;
 * later ones go straight to a mixer channel. Chunks load on first use and stay cached until
 * destruction. update() pauses the device when no channel is playing, and the next clip resumes
 * it.
 */
#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "platform/sdl/alsa_messages.hpp"
#include "platform/sdl/mixer_library.hpp"

namespace cruscotto {

SdlAudio::SdlAudio(std::string soundsDir, Log& log, Open when)
    : dir_(std::move(soundsDir)), log_(log) {
    if (when == Open::now) open();
}

void SdlAudio::open() {
    // One attempt only: a failed open is not retried, and later clips are dropped instead of
    // queued.
    if (std::exchange(tried_, true)) return;
    std::string error;
    mix_ = MixerLibrary::get(error);
    if (!mix_) {
        log_.warning("audio: no sound device (" + error + "), running silently");
        return;
    }
    AlsaMessages quiet(log_);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.warning(std::string("audio: no sound device (") + SDL_GetError() +
                     "), running silently");
        return;
    }
    // The mixer does not say which device it opened: the one that began to play.
    constexpr SDL_AudioDeviceID mostDevices = 32;
    bool stopped[mostDevices + 1] = {};
    // Noted before opening, so that a device already playing is not mistaken for the mixer's: if
    // id 2 goes from stopped to playing, device_ becomes 2.
    for (SDL_AudioDeviceID id = 1; id <= mostDevices; ++id)
        stopped[id] = SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED;
    if (mix_->openAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
        log_.warning(std::string("audio: no sound device (") + SDL_GetError() +
                     "), running silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    mix_->allocateChannels(channels);
    open_ = true;
    for (SDL_AudioDeviceID id = 1; id <= mostDevices && !device_; ++id)
        if (stopped[id] && SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) device_ = id;
    // Needs tried_ and open_ already set, or playOneShot would queue or drop these clips.
    for (const auto& [name, volume] : std::exchange(waiting_, {}))
        playOneShot(AudioClip{name}, volume);
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    mix_->haltChannel(-1);
    // Chunks are freed after playback halts and before the mixer closes.
    for (auto& [name, c] : chunks_)
        if (c) mix_->freeChunk(c);
    mix_->closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::chunk(const std::string& name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    // Clip names come from the scene; keep them to plain file names inside the sounds folder.
    bool plain =
        !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
    Mix_Chunk* c =
        plain ? mix_->loadWavRw(SDL_RWFromFile((dir_ + "/" + name + ".wav").c_str(), "rb"), 1)
              : nullptr;
    if (!c) log_.warning("audio: no clip \"" + name + "\" in " + dir_);
    // A failed load is cached as null too, so a missing clip is looked for and warned about once.
    chunks_[name] = c;
    return c;
}

void SdlAudio::update() {
    // Without a known device_ nothing is ever paused.
    if (!device_ || paused_ || mix_->playing(-1) > 0) return;
    SDL_PauseAudioDevice(device_, 1);
    paused_ = true;
}

void SdlAudio::playOneShot(const AudioClip& clip, float volume) {
    if (!tried_) {
        // As many as the mixer could play at once; they start when the device is opened.
        if (waiting_.size() < channels) waiting_.push_back({clip.name, volume});
        return;
    }
    if (!open_) return;
    Mix_Chunk* c = chunk(clip.name);
    if (!c) return;
    if (paused_) {
        SDL_PauseAudioDevice(device_, 0);
        paused_ = false;
    }
    int channel = mix_->playChannelTimed(-1, c, 0, -1);
    if (channel < 0) {
        // Every channel busy: cut the one that has played longest rather than drop the click.
        channel = mix_->groupOldest(-1);
        if (channel < 0) return;
        channel = mix_->playChannelTimed(channel, c, 0, -1);
        if (channel < 0) return;
    }
    // Set on each play because a channel keeps its previous volume; 0.5 gives 64 of 128, and 1.5
    // is clamped to 128.
    mix_->volume(channel, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

int SdlAudio::playing() const { return open_ ? mix_->playing(-1) : 0; }

}  // namespace cruscotto
