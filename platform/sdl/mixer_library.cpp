/*
 * Supplies the table of SDL2_mixer function pointers through which sound code calls the mixer. The
 * soname and a callback go to openNamedLibrary; the callback fills the table by symbol name and
 * reports whether it is complete.
 */
#include "platform/sdl/mixer_library.hpp"

#include "platform/common/named_library.hpp"

namespace cruscotto {

const MixerLibrary* MixerLibrary::get(std::string& error) {
    return openNamedLibrary<MixerLibrary>(
        "libSDL2_mixer-2.0.so.0",
        [](void* mixer, MixerLibrary& l, std::string& why) {
            // The chain stops at the first symbol not found, leaving the later pointers null, so a
            // table is usable only when ok is true.
            const bool ok = findFunction(mixer, l.openAudio, "Mix_OpenAudio") &&
                            findFunction(mixer, l.closeAudio, "Mix_CloseAudio") &&
                            findFunction(mixer, l.allocateChannels, "Mix_AllocateChannels") &&
                            findFunction(mixer, l.loadWavRw, "Mix_LoadWAV_RW") &&
                            findFunction(mixer, l.freeChunk, "Mix_FreeChunk") &&
                            findFunction(mixer, l.playChannelTimed, "Mix_PlayChannelTimed") &&
                            findFunction(mixer, l.haltChannel, "Mix_HaltChannel") &&
                            findFunction(mixer, l.playing, "Mix_Playing") &&
                            findFunction(mixer, l.groupOldest, "Mix_GroupOldest") &&
                            findFunction(mixer, l.volume, "Mix_Volume");
            if (!ok) why = "libSDL2_mixer-2.0.so.0 lacks a function it should have";
            return ok;
        },
        error);
}

}  // namespace cruscotto
