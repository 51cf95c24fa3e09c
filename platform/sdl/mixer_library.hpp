#pragma once
// SDL2_mixer, opened by name (dlopen) when the sound device is opened, after the first frame:
// with the codec libraries it needs it cost every start milliseconds before the window showed
// anything. Safe from any thread.
#include <SDL_mixer.h>

#include <string>

namespace cruscotto {

struct MixerLibrary {
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_GroupOldest) groupOldest = nullptr;
    decltype(&Mix_Volume) volume = nullptr;

    // The library, opened on the first call; none, with the reason in error, when it cannot be.
    static const MixerLibrary* get(std::string& error);
};

}  // namespace cruscotto
