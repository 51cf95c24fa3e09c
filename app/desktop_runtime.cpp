#include "app/desktop_runtime.hpp"

#include <malloc.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "app/backlight_source.hpp"
#include "app/desktop_device.hpp"
#include "app/light_sensor_source.hpp"
#include "app/location_source.hpp"
#include "app/map_source.hpp"
#include "app/registration.hpp"
#include "app/renderer_threads.hpp"
#include "engine/component_registry.hpp"
#include "engine/scene_loader.hpp"
#include "engine/view/mesh_geometry.hpp"
#include "engine/view/picking.hpp"
#include "engine/view/pointer_input.hpp"
#include "platform/curl/curl_http.hpp"
#include "platform/dbus/dbus_media.hpp"
#include "platform/files/background_cache.hpp"
#include "platform/files/cache_folder.hpp"
#include "platform/files/file_resources.hpp"
#include "platform/files/track_folder.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/gl/gl_surface.hpp"
#include "platform/json/nlohmann_json_reader.hpp"
#include "platform/linux/stderr_log.hpp"
#include "platform/linux/system_clock.hpp"
#include "platform/linux/system_random.hpp"
#include "platform/png/spng_decoder.hpp"
#include "platform/sdl/frame_pacer.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/visible_revision.hpp"
#include "text/log_text.hpp"

namespace cruscotto {

namespace fs = std::filesystem;

namespace {

// Threads to decode the scene's pictures on at start-up: the cores beside the main thread's,
// no more than four.
int prefetchThreads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(cores - 1, 1, 4);
}

// Three seconds of frames at 60 Hz: the first frame's icons and the services' first answers in.
constexpr long settledFrames = 180;
// Half a minute: the services that did not answer have timed out and the app icons are drawn.
constexpr long quietFrames = 1800;

// Tile servers ask every program to name itself and a way to reach its makers.
Config named(Config c) {
    c.app.http.userAgent = "Cruscotto/" CRUSCOTTO_VERSION " (+" CRUSCOTTO_CONTACT ")";
    return c;
}

}  // namespace

// Declared in the order they must be built; they go in the reverse order, so the engine and
// its components leave before the audio, the renderer before its GL context.
struct DesktopRuntime::State {
    Config config;
    StderrLog log;
    DesktopDevice desktop;
    SystemClock clock;
    SystemRandom random;
    SpngDecoder decoder;
    NlohmannJsonReader json;
    FileResources resources;
    CurlHttp http;
    std::unique_ptr<LocationService> location;
    CacheFolder cacheFolder;
    TrackFolder tracks;
    BackgroundCache cache;
    MapSource maps;
    std::unique_ptr<Backlight> backlight;
    std::unique_ptr<LightSensor> light;
    // The buses the environment names.
    DbusMedia media{{}, log};
    std::unique_ptr<SdlAudio> audio;
    std::unique_ptr<SdlWindow> window;
    // The picker and the renderer both work on this one library, so it is declared before them.
    MeshLibrary meshes;
    std::unique_ptr<GlSurface> surface;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<Engine> engine;
    Picker picker{meshes};
    std::unique_ptr<PointerInput> pointer;

    // What the frame on the screen was drawn from.
    struct Drawn {
        std::uint64_t revision = 0;
        int width = 0, height = 0;
        const SceneObject* pressedObject = nullptr;
        const SceneObject* pressedButton = nullptr;
        friend bool operator==(const Drawn&, const Drawn&) = default;
    } drawn;
    // The window shows something other than the back buffer's last frame (a screenshot was
    // drawn into it): the next frame is drawn and shown whole.
    bool showAll = true;
    long frames = 0;

    State(const Config& c, const DesktopOptions& options, std::ostream& out)
        : config(named(c)),
          log(out, {c.log.level, options.journal}),
          desktop(c.app, log, c.paths.data),
          resources(c.paths.assets, decoder),
          http(config.app.http, decoder, CurlHttp::Open::whenAsked),
          cacheFolder(c.paths.cache, (long long)c.app.cache.maxMegabytes << 20),
          tracks(c.paths.data + "/drives", (long long)c.app.driveLog.maxMegabytes << 20, log),
          cache(cacheFolder, log, true),
          maps(makeMapSource(
              config.app, cacheFolder, http, decoder, log,
              [] { return double(std::time(nullptr)); }, true)) {
        // The settings win over the cache and then the drive log on a full disk; the scan of a
        // large cache is no worker's wait.
        desktop.storage.setRoomMaker([this](long long bytes) {
            return cacheFolder.makeRoom(bytes) || tracks.makeRoom(bytes);
        });
        cacheFolder.scanAhead();
    }
    // The cache goes before the storage's last save.
    ~State() { desktop.storage.setRoomMaker({}); }
};

DesktopRuntime::DesktopRuntime(const Config& config, const DesktopOptions& options,
                               std::ostream& logOut)
    : state_(std::make_unique<State>(config, options, logOut)) {
    State& p = *state_;
    std::error_code ec;
    fs::create_directories(p.config.paths.data, ec);
    if (ec) p.log.warning("data directory " + logQuote(p.config.paths.data) + ": " + ec.message());

    // Before the window, so a source that cannot work stops the program before anything shows.
    std::string note;
    p.location = makeLocationService(config.app.location, p.log, note);
    if (!note.empty()) p.log.write(note);
    p.backlight = makeBacklight(config.app.display, p.log);
    p.light = makeLightSensor(config.app.display, p.log);

    // The scene before the window too: a refused one stops the program as early, and its
    // pictures decode on threads of their own while the window and its GL context are made.
    ComponentRegistry registry;
    registerAllComponents(registry);
    SceneLoader loader(registry, p.resources, p.json);
    std::string scenePath = options.scenePath.empty()
                                ? config.paths.assets + "/scenes/dashboard.json"
                                : options.scenePath;
    auto scene = loader.loadFile(scenePath);
    for (auto& missing : loader.missingResources())
        p.log.warning("scene: no resource \"" + missing + "\"");
    p.resources.prefetch(prefetchThreads());

    // Before the window: the GL context it makes starts the software rasteriser's threads.
    p.log.write(chooseRendererThreads());
    WindowOptions w;
    w.width = config.window.width;
    w.height = config.window.height;
    w.fullscreen = config.window.fullscreen;
    const bool mirrored = config.app.display.mirror == DisplayConfig::Mirror::horizontal;
    w.mirrored = mirrored;
    w.gl = config.window.gl == WindowConfig::Gl::es        ? GlApi::es
           : config.window.gl == WindowConfig::Gl::desktop ? GlApi::desktop
                                                           : GlApi::automatic;
    std::string error;
    p.window = SdlWindow::open(w, error);
    if (!p.window) throw DesktopError(error);
    p.desktop.device.setScreenSleepHook([window = p.window.get()] { window->keepScreenOn(); });
    // Its device is opened once the first frame is shown (in step()).
    p.audio =
        std::make_unique<SdlAudio>(config.paths.assets + "/sounds", p.log, SdlAudio::Open::later);
    p.surface = std::make_unique<GlSurface>();
    p.log.write("window: " + p.window->contextDescription() + ", " + p.surface->description());
    p.renderer = std::make_unique<GlRenderer>(
        p.meshes, FontFiles{}, [&log = p.log](std::string_view line) { log.warning(line); });
    p.renderer->mirror = mirrored;

    Services s;
    s.imagesIn = &p.decoder;
    p.desktop.wire(s);
    s.logOut = &p.log;
    s.clockIn = &p.clock;
    s.screenIn = p.window.get();
    s.randomIn = &p.random;
    s.resourcesIn = &p.resources;
    s.audioOut = p.audio.get();
    s.httpIn = &p.http;
    s.jsonIn = &p.json;
    s.locationIn = p.location.get();
    s.backlightOut = p.backlight.get();
    s.lightIn = p.light.get();
    s.mediaIn = &p.media;
    s.tracksOut = &p.tracks;
    s.configIn = &p.config.app;
    s.cacheIn = &p.cache;
    s.mapsIn = p.maps.pictures.get();
    p.engine = std::make_unique<Engine>(std::move(scene), s);
    p.pointer = std::make_unique<PointerInput>(*p.engine, p.picker);
}

DesktopRuntime::~DesktopRuntime() = default;

Engine& DesktopRuntime::engine() { return *state_->engine; }
Log& DesktopRuntime::log() { return state_->log; }
GlRenderer& DesktopRuntime::renderer() { return *state_->renderer; }
SdlWindow& DesktopRuntime::window() { return *state_->window; }
View DesktopRuntime::view() const {
    return View(camera, state_->window->width(), state_->window->height());
}

bool DesktopRuntime::step(double dt) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    State& p = *state_;
    auto t0 = Clock::now();
    View v = view();
    PointerEvents events;
    events.down = [&](float x, float y) { p.pointer->down(v, x, y); };
    events.move = [&](float x, float y) { p.pointer->move(x, y); };
    events.up = [&](float x, float y) { p.pointer->up(v, x, y); };
    bool running = p.window->pumpEvents(events);
    // Start-up's passing allocations (scene text, decoded pictures, JSON) leave holes in the heap
    // that malloc keeps; once the first frames are in, they go back to the system, with the
    // pictures decoded ahead that none of them showed.
    if (++p.frames == settledFrames) {
        p.resources.dropAhead();
        malloc_trim(0);
    } else if (p.frames == quietFrames) {
        malloc_trim(0);
    }
    auto t1 = Clock::now();
    p.engine->frame(dt);
    p.audio->update();
    auto t2 = Clock::now();
    const State::Drawn now{visibleRevision(), v.width(), v.height(), p.pointer->pressedObject(),
                           p.pointer->pressedButton()};
    // Asked every frame, so a request is not left over for a later one.
    const bool asked = p.window->takeRedrawRequest();
    times_ = {seconds(t1 - t0), seconds(t2 - t1), 0, 0, false};
    if (asked || p.showAll || !(now == p.drawn)) {
        const bool whole = asked || p.showAll;
        if (whole) p.renderer->damageAll();
        p.renderer->draw(p.engine->scene(), v, now.pressedObject, now.pressedButton,
                         whole ? 0 : p.surface->backBufferAge());
        auto t3 = Clock::now();
        present(whole, v.width(), v.height());
        auto t4 = Clock::now();
        p.drawn = now;
        p.showAll = false;
        times_.draw = seconds(t3 - t2);
        times_.swap = seconds(t4 - t3);
    }
    // Opening a sound device and loading the mixer and libcurl take milliseconds to tens of
    // them: not before the first frame is shown (the clips and requests made for it wait).
    if (p.frames == 1) {
        p.audio->open();
        p.http.open();
    }
    return running;
}

// Only what changed is shown where the window can show part of a frame and the change is
// small; otherwise the swap shows it all (and, on a GPU, waits for the display).
void DesktopRuntime::present(bool whole, int width, int height) {
    State& p = *state_;
    const std::int64_t screen = std::int64_t(width) * height;
    const Damage& changed = p.renderer->changed();
    if (changed.empty()) return;
    times_.drawn = true;
    if (!whole && p.surface->presentsPart() && changed.area() * 2 <= screen) {
        if (p.surface->presentPart(changed, width, height)) return;
        p.log.warning("window: showing part of a frame failed; whole frames are shown from now on");
    }
    p.window->swap();
    p.surface->swapped();
}

Image DesktopRuntime::screenshot() {
    State& p = *state_;
    View v = view();
    p.renderer->damageAll();
    p.renderer->draw(p.engine->scene(), v, p.pointer->pressedObject(), p.pointer->pressedButton());
    // p.drawn may still match the scene, so without this flag the next step could skip drawing and
    // leave the screenshot's frame in the buffer.
    p.showAll = true;
    return p.renderer->readPixels(v.width(), v.height());
}

int DesktopRuntime::run() {
    using Clock = FramePacer::Clock;
    FramePacer pacer(state_->window->refreshRate());
    auto last = Clock::now();
    // The first frame has no earlier one to measure from, so it gets the pacer's period, about
    // 0.0167 s at 60 Hz.
    double dt = std::chrono::duration<double>(pacer.period()).count();
    while (step(dt)) {
        std::this_thread::sleep_for(pacer.wait(Clock::now()));
        // Read after the sleep, so dt covers a frame's work and its wait together. After a stall
        // of 10 s the next dt is 0.25.
        auto now = Clock::now();
        // A stall (a dragged window, a suspended machine) is one long frame, not a jump.
        dt = std::min(std::chrono::duration<double>(now - last).count(), 0.25);
        last = now;
    }
    return 0;
}

void DesktopRuntime::finishSaves() {
    std::string error;
    if (!state_->desktop.storage.finish(error)) state_->log.error("settings not saved: " + error);
}

int runDesktop(const Config& config, const DesktopOptions& given, std::ostream& err) {
    DesktopOptions options = given;
    options.journal = StderrLog::isJournalStream(std::getenv("JOURNAL_STREAM"), STDERR_FILENO);
    // A log of its own, since the runtime's goes with the runtime and the handlers below run after
    // that.
    StderrLog startLog(err, {config.log.level, options.journal});
    try {
        DesktopRuntime runtime(config, options, err);
        runtime.log().write("cruscotto: " + runtime.renderer().glVersion());
        // Escape, the window closed, SIGTERM or SIGINT (which SDL turns into a quit) end run().
        const int status = runtime.run();
        runtime.finishSaves();
        return status;
    } catch (const SceneLoadError& e) {
        startLog.error(std::string("cruscotto: scene refused: ") + e.what());
    } catch (const std::exception& e) {
        startLog.error(std::string("cruscotto: ") + e.what());
    }
    // Reached only through a handler; a normal quit has already returned run()'s status.
    return 2;
}

}  // namespace cruscotto
