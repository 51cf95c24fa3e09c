#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "platform/sdl/alsa_messages.hpp"

namespace cruscotto {

SdlAudio::SdlAudio(std::string soundsDir, Log& log) : dir_(std::move(soundsDir)), log_(log) {
    AlsaMessages quiet(log_);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.warning(std::string("audio: no sound device (") + SDL_GetError() +
                     "), running silently");
        return;
    }
    // The mixer does not say which device it opened: the one that began to play.
    constexpr SDL_AudioDeviceID mostDevices = 32;
    bool stopped[mostDevices + 1] = {};
    for (SDL_AudioDeviceID id = 1; id <= mostDevices; ++id)
        stopped[id] = SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED;
    if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
        log_.warning(std::string("audio: no sound device (") + Mix_GetError() +
                     "), running silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(16);
    open_ = true;
    for (SDL_AudioDeviceID id = 1; id <= mostDevices && !device_; ++id)
        if (stopped[id] && SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) device_ = id;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::chunk(const std::string& name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    // Clip names come from the scene; keep them to plain file names inside the sounds folder.
    bool plain =
        !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
    Mix_Chunk* c = plain ? Mix_LoadWAV((dir_ + "/" + name + ".wav").c_str()) : nullptr;
    if (!c) log_.warning("audio: no clip \"" + name + "\" in " + dir_);
    chunks_[name] = c;
    return c;
}

void SdlAudio::update() {
    if (!device_ || paused_ || Mix_Playing(-1) > 0) return;
    SDL_PauseAudioDevice(device_, 1);
    paused_ = true;
}

void SdlAudio::playOneShot(const AudioClip& clip, float volume) {
    if (!open_) return;
    Mix_Chunk* c = chunk(clip.name);
    if (!c) return;
    if (paused_) {
        SDL_PauseAudioDevice(device_, 0);
        paused_ = false;
    }
    int channel = Mix_PlayChannel(-1, c, 0);
    if (channel < 0) {
        // Every channel busy: cut the one that has played longest rather than drop the click.
        channel = Mix_GroupOldest(-1);
        if (channel < 0) return;
        channel = Mix_PlayChannel(channel, c, 0);
        if (channel < 0) return;
    }
    Mix_Volume(channel, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

int SdlAudio::playing() const { return open_ ? Mix_Playing(-1) : 0; }

}  // namespace cruscotto
