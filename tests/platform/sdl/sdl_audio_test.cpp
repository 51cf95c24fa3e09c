// SDL2_mixer one-shots on SDL's dummy audio driver: clips overlap instead of cutting each other,
// a missing clip or a missing device is one log line and silence.
#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/library_loaded.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

// Keeps the text of each log line and drops its level, so that a test can count the lines. The
// text is copied, as a string_view does not own what it points to.
struct Lines : Log {
    void line(LogLevel, std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// A mono 16-bit WAV of a soft tone, seconds long.
void writeWav(const fs::path& path, double seconds) {
    const int rate = 48000;
    const auto frames = std::uint32_t(rate * seconds);
    // Both helpers write a number in the host's byte order. WAV wants the low byte first, so this
    // relies on a little-endian machine.
    auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    // The size of all that follows this field: 36 bytes of header and two per frame. One second
    // gives 96000 bytes of samples and 96036 here.
    u32(o, 36 + frames * 2);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, frames * 2);
    // A ramp from -2000 to 1960 that repeats every 100 frames, which is 480 Hz at this rate.
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(o, std::uint16_t(std::int16_t((i % 100) * 40 - 2000)));
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before a test builds its SdlAudio, as SDL picks the driver when audio is
        // initialised.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test processes running side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("cruscotto-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        writeWav(dir / "forward.wav", 1.0);
    }
    void TearDown() override {
        // Undoes the driver name set by the test without a device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        fs::remove_all(dir);
    }
    fs::path dir;
    Lines log;
};

TEST_F(SdlAudioTest, OverlappingOneShotsAreMixedNotCut) {
    SdlAudio audio(dir.string(), log);
    ASSERT_TRUE(audio.hasDevice()) << (log.lines.empty() ? "" : log.lines[0]);
    audio.playOneShot(AudioClip{"forward"}, 0.7f);
    audio.playOneShot(AudioClip{"forward"}, 0.7f);
    audio.playOneShot(AudioClip{"forward"}, 0.7f);
    // Counted right after the calls, while the one-second clips are still playing.
    EXPECT_EQ(audio.playing(), 3);
    EXPECT_TRUE(log.lines.empty());
}

// Opened later, the device and the mixer's library are not there until open(); the clips asked
// for before then play as it opens.
TEST_F(SdlAudioTest, ADeviceOpenedLaterComesWithItsMixerAndPlaysTheClipsAskedForBefore) {
    auto mixerLoaded = [] { return testing::libraryLoaded("libSDL2_mixer-2.0.so.0"); };
    if (mixerLoaded()) GTEST_SKIP() << "a sound device was opened in this process before";
    SdlAudio audio(dir.string(), log, SdlAudio::Open::later);
    audio.playOneShot(AudioClip{"forward"}, 0.7f);
    audio.playOneShot(AudioClip{"forward"}, 0.7f);
    audio.update();
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(audio.playing(), 0);
    EXPECT_FALSE(mixerLoaded());
    audio.open();
    EXPECT_TRUE(mixerLoaded());
    ASSERT_TRUE(audio.hasDevice()) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_EQ(audio.playing(), 2);
    audio.open();
    EXPECT_EQ(audio.playing(), 2) << "opened once";
    EXPECT_TRUE(log.lines.empty());
}

// SDL's own word on its devices: how many are paused, and how many play.
std::pair<int, int> devices() {
    int paused = 0, playing = 0;
    for (SDL_AudioDeviceID id = 1; id <= 32; ++id) {
        paused += SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PAUSED;
        playing += SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING;
    }
    return {paused, playing};
}

TEST_F(SdlAudioTest, TheDeviceRestsWhileNothingPlaysAndAClipWakesIt) {
    writeWav(dir / "back.wav", 0.1);
    SdlAudio audio(dir.string(), log);
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_EQ(devices(), std::make_pair(0, 1));
    audio.update();
    EXPECT_TRUE(audio.paused());
    EXPECT_EQ(devices(), std::make_pair(1, 0));
    // At once, not a frame later: the clip is mixed from the device's next buffer on.
    audio.playOneShot(AudioClip{"back"}, 0.7f);
    EXPECT_FALSE(audio.paused());
    EXPECT_EQ(devices(), std::make_pair(0, 1));
    EXPECT_EQ(audio.playing(), 1);
    audio.update();
    EXPECT_EQ(devices(), std::make_pair(0, 1)) << "paused while a clip plays";
    for (int i = 0; i < 300 && audio.playing() > 0; ++i) SDL_Delay(10);
    ASSERT_EQ(audio.playing(), 0) << "the clip never ended";
    audio.update();
    EXPECT_EQ(devices(), std::make_pair(1, 0));
}

TEST_F(SdlAudioTest, AMissingClipIsLoggedOnceAndStaysSilent) {
    SdlAudio audio(dir.string(), log);
    ASSERT_TRUE(audio.hasDevice());
    for (const char* name : {"launch", "launch", "../forward", "launch"})
        audio.playOneShot(AudioClip{name}, 0.7f);
    EXPECT_EQ(audio.playing(), 0);
    ASSERT_EQ(log.lines.size(), 2u);  // "launch" once, and the name that leaves the folder
    EXPECT_NE(log.lines[0].find("\"launch\""), std::string::npos);
}

TEST_F(SdlAudioTest, WithoutASoundDeviceItRunsSilentlyAfterOneLine) {
    // Replaces the driver chosen in SetUp, before the constructor looks for a device.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudio audio(dir.string(), log);
    EXPECT_FALSE(audio.hasDevice());
    audio.playOneShot(AudioClip{"forward"}, 0.7f);
    audio.playOneShot(AudioClip{"forward"}, 0.7f);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("running silently"), std::string::npos);
}

}  // namespace
}  // namespace cruscotto
