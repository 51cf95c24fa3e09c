#pragma once
// Every headless backend in one place, wired into Services: what the runner and the tests use.
#include <string>

#include "platform/app_config.hpp"
#include "platform/emulated/emulated_android_bridge.hpp"
#include "platform/files/background_cache.hpp"
#include "platform/files/cache_folder.hpp"
#include "platform/files/file_resources.hpp"
#include "platform/files/file_storage.hpp"
#include "platform/files/track_folder.hpp"
#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "platform/headless/recorded_audio.hpp"
#include "platform/headless/recorded_backlight.hpp"
#include "platform/headless/recorded_urls.hpp"
#include "platform/headless/scripted_clock.hpp"
#include "platform/headless/scripted_device.hpp"
#include "platform/headless/scripted_http.hpp"
#include "platform/headless/scripted_light.hpp"
#include "platform/headless/scripted_location.hpp"
#include "platform/headless/scripted_media.hpp"
#include "platform/headless/scripted_packages.hpp"
#include "platform/headless/seeded_random.hpp"
#include "platform/json/nlohmann_json_reader.hpp"
#include "platform/png/spng_decoder.hpp"
#include "platform/services.hpp"

namespace cruscotto {

class HeadlessPlatform {
public:
    explicit HeadlessPlatform(std::string assetsDir, unsigned seed = 1);
    ~HeadlessPlatform();
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    Services services();
    // Keeps the local clock and the players' positions moving with frame time.
    void advance(double seconds) {
        clock.advance(seconds);
        media.advance(seconds);
    }

    EventLog events;
    HeadlessLog log{events};
    RecordedAudio audio{events};
    RecordedUrls urls{events};
    SpngDecoder decoder;
    ScriptedHttp http{events, decoder};
    ScriptedClock clock;
    ScriptedDevice device;
    ScriptedLocation location;
    ScriptedMedia media{events};
    RecordedBacklight backlight{events};
    ScriptedLight light;
    SeededRandom random;
    NlohmannJsonReader json;
    FileResources resources;
    AppConfig config;
    // The emulated package manager; only an Android platform identifier makes the launcher
    // look at it.
    ScriptedPackages packages{events};
    EmulatedAndroidBridge bridge{packages};
    // The persistent data directory; the runner or the test sets its folder. Scripted runs use
    // scratch folders, so nothing is flushed to the device.
    FileStorage storage{"", false};
    // The cache folder: none until the runner or the test names one (then nothing is kept),
    // read and written at once so that a run repeats exactly.
    CacheFolder cacheFolder{"", 200LL << 20, false};
    BackgroundCache cache{cacheFolder, log, false};
    // The drive log's folder: none until the runner or the test names one; written at once.
    TrackFolder tracks{"", 100LL << 20, log, false, false};
    // Map pictures, when the runner or a test chooses a source.
    MapPictures* maps = nullptr;
};

}  // namespace cruscotto
