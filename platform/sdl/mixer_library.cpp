#include "platform/sdl/mixer_library.hpp"

#include <dlfcn.h>

#include <mutex>

namespace cruscotto {

namespace {

template <typename F>
bool find(void* library, F& call, const char* name) {
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

}  // namespace

const MixerLibrary* MixerLibrary::get(std::string& error) {
    static MixerLibrary library;
    static bool ok = false;
    static std::string why;
    static std::once_flag opened;
    std::call_once(opened, [] {
        // Kept open to the end of the process: SDL may still call into a device it opened.
        void* mixer = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!mixer) {
            const char* e = dlerror();
            why = std::string("libSDL2_mixer-2.0.so.0 not loaded: ") + (e ? e : "?");
            return;
        }
        MixerLibrary& l = library;
        ok = find(mixer, l.openAudio, "Mix_OpenAudio") &&
             find(mixer, l.closeAudio, "Mix_CloseAudio") &&
             find(mixer, l.allocateChannels, "Mix_AllocateChannels") &&
             find(mixer, l.loadWavRw, "Mix_LoadWAV_RW") &&
             find(mixer, l.freeChunk, "Mix_FreeChunk") &&
             find(mixer, l.playChannelTimed, "Mix_PlayChannelTimed") &&
             find(mixer, l.haltChannel, "Mix_HaltChannel") &&
             find(mixer, l.playing, "Mix_Playing") &&
             find(mixer, l.groupOldest, "Mix_GroupOldest") && find(mixer, l.volume, "Mix_Volume");
        if (!ok) why = "libSDL2_mixer-2.0.so.0 lacks a function it should have";
    });
    if (!ok) error = why;
    return ok ? &library : nullptr;
}

}  // namespace cruscotto
