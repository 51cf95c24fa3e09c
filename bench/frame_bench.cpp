// One frame of the default dashboard, headless, with every component the scene carries; the
// same easing arithmetic done by a plain loop over as many objects, for scale; a frame with the
// location moving, each one an accepted odometer step and a settings save flushed to the
// device; and a drive replayed at one fix a second in real time, frame by frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "core/camera_animator.hpp"
#include "engine/engine.hpp"
#include "platform/files/file_storage.hpp"
#include "platform/files/temp_dir.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/replay/replay_location.hpp"
#include "tests/app/default_scene.hpp"

namespace cruscotto {
namespace {

void DefaultSceneFrame(benchmark::State& state) {
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    Engine engine(testing::loadDefaultScene(platform.resources), platform.services());
    // Past start-up and the first-frame restore, into the steady state of a running dashboard.
    for (int i = 0; i < 120; ++i) {
        platform.advance(1.0 / 60);
        engine.frame(1.0 / 60);
    }
    size_t components = 0;
    for (auto* o : engine.scene().objects()) components += o->components().size();
    platform.events.clear();
    for (auto _ : state) {
        platform.advance(1.0 / 60);
        engine.frame(1.0 / 60);
        if (platform.events.lines().size() > 10000) platform.events.clear();
    }
    state.counters["components"] = double(components);
    state.counters["objects"] = double(engine.scene().objects().size());
}
BENCHMARK(DefaultSceneFrame)->Unit(benchmark::kMicrosecond);

// On the disk the data directory would live on, not a memory file system.
struct DataDir : TempDir {
    DataDir() : TempDir("frame-bench", std::filesystem::current_path().string()) {}
};

double at(std::vector<double>& v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// The kernel's calls, timing the flushes of a file's data (the storage's thread makes them).
class TimedFlushes final : public PosixCalls {
public:
    int fdatasync(int fd) override {
        const auto t0 = std::chrono::steady_clock::now();
        const int r = real.fdatasync(fd);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        std::lock_guard lock(m);
        millis.push_back(ms);
        return r;
    }
    int open(const char* p, int f, mode_t m) override { return real.open(p, f, m); }
    ssize_t read(int fd, void* b, size_t n) override { return real.read(fd, b, n); }
    ssize_t write(int fd, const void* d, size_t n) override { return real.write(fd, d, n); }
    int ftruncate(int fd, off_t n) override { return real.ftruncate(fd, n); }
    int fstat(int fd, struct stat* st) override { return real.fstat(fd, st); }
    int stat(const char* p, struct stat* st) override { return real.stat(p, st); }
    int lstat(const char* p, struct stat* st) override { return real.lstat(p, st); }
    int fsync(int fd) override { return real.fsync(fd); }
    int close(int fd) override { return real.close(fd); }
    int rename(const char* a, const char* b) override { return real.rename(a, b); }
    int exchange(const char* a, const char* b) override { return real.exchange(a, b); }
    int link(const char* a, const char* b) override { return real.link(a, b); }
    int unlink(const char* p) override { return real.unlink(p); }
    int mkdir(const char* p, mode_t m) override { return real.mkdir(p, m); }

    PosixCalls& real = PosixCalls::system();
    std::mutex m;
    std::vector<double> millis;
};

// Every frame a new reading 1.1 m from the last, back and forth: each one an accepted step
// whose odometer total is saved, the flush to the device on.
void DefaultSceneFrameLocationMoving(benchmark::State& state) {
    DataDir dir;
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    TimedFlushes calls;
    FileStorage storage(dir.path, true, calls);
    Services services = platform.services();
    services.storageIn = &storage;
    Engine engine(testing::loadDefaultScene(platform.resources), services);
    platform.location.currentStatus = LocationStatus::running;
    platform.location.reading = {42.5f, 12.5f, 0, 0, 0};
    for (int i = 0; i < 120; ++i) {
        platform.advance(1.0 / 60);
        engine.frame(1.0 / 60);
    }
    CameraAnimator* c = CameraAnimator::getInstance();
    const float before = c->kilometers;
    bool north = true;
    std::vector<double> micros;
    micros.reserve(1 << 20);
    platform.events.clear();
    for (auto _ : state) {
        platform.location.reading.latitude = north ? 42.50001f : 42.5f;
        north = !north;
        platform.advance(1.0 / 60);
        const auto t0 = std::chrono::steady_clock::now();
        engine.frame(1.0 / 60);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
        if (platform.events.lines().size() > 10000) platform.events.clear();
    }
    if (c->kilometers <= before) state.SkipWithError("no step was saved");
    std::string error;
    storage.finish(error);
    state.counters["p50_us"] = at(micros, 0.5);
    state.counters["p99_us"] = at(micros, 0.99);
    state.counters["max_us"] = at(micros, 1.0);
    std::lock_guard lock(calls.m);
    state.counters["flushes"] = double(calls.millis.size());
    state.counters["flush_p50_ms"] = at(calls.millis, 0.5);
}
BENCHMARK(DefaultSceneFrameLocationMoving)->Unit(benchmark::kMicrosecond)->MinTime(2);

// A drive on a straight road at 50 km/h, replayed in real time at one fix a second (10 minutes
// with CRUSCOTTO_DRIVE_SECONDS=600; 20 s unless told), frames paced at 60 a second, the flush to
// the device on. Reports the longest frame with a save and without, beside the flushes the
// storage's thread made off the frame: what a frame waited for before.
void DriveReplayedOneFixASecond(benchmark::State& state) {
    const char* told = std::getenv("CRUSCOTTO_DRIVE_SECONDS");
    const double seconds = told ? std::atof(told) : 20;
    Track track;
    for (int i = 0; i <= int(seconds) + 5; ++i)
        track.points.push_back({double(i), 42.5 + i * 0.000125, 12.5, 0});
    DataDir dir;
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    TimedFlushes calls;
    FileStorage storage(dir.path, true, calls);
    ReplayLocation drive(std::move(track), 1, false);
    Services services = platform.services();
    services.storageIn = &storage;
    services.locationIn = &drive;
    using Clock = std::chrono::steady_clock;
    std::vector<double> withSave, without;
    long saves = 0;
    for (auto _ : state) {
        Engine engine(testing::loadDefaultScene(platform.resources), services);
        engine.frame(1.0 / 60);
        CameraAnimator* c = CameraAnimator::getInstance();
        const auto period = std::chrono::microseconds(16667);
        const auto start = Clock::now();
        auto next = start, last = start;
        while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
            next += period;
            std::this_thread::sleep_until(next);
            const auto now = Clock::now();
            const double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            platform.advance(dt);
            const float km = c->kilometers;
            const auto t0 = Clock::now();
            engine.frame(dt);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            (c->kilometers != km ? withSave : without).push_back(ms);
            saves += c->kilometers != km;
            if (platform.events.lines().size() > 10000) platform.events.clear();
        }
        std::string error;
        if (!storage.finish(error)) state.SkipWithError(error.c_str());
    }
    if (saves < long(seconds) / 2) state.SkipWithError("the drive saved too rarely");
    const double slow = double(
        std::count_if(withSave.begin(), withSave.end(), [](double ms) { return ms > 16.7; }));
    state.counters["frames"] = double(withSave.size() + without.size());
    state.counters["saves"] = double(saves);
    state.counters["save_frames_over_16_7ms"] = slow;
    state.counters["save_frame_max_ms"] = at(withSave, 1.0);
    state.counters["save_frame_p99_ms"] = at(withSave, 0.99);
    state.counters["other_frame_max_ms"] = at(without, 1.0);
    std::lock_guard lock(calls.m);
    state.counters["flush_p50_ms"] = at(calls.millis, 0.5);
    state.counters["flush_p99_ms"] = at(calls.millis, 0.99);
    state.counters["flush_max_ms"] = at(calls.millis, 1.0);
}
BENCHMARK(DriveReplayedOneFixASecond)->Iterations(1)->Unit(benchmark::kSecond);

// The carousel's easing step done by a plain loop, once per component of the default scene.
void PlainEasingLoop(benchmark::State& state) {
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    auto scene = testing::loadDefaultScene(platform.resources);
    size_t components = 0;
    for (auto* o : scene->objects()) components += o->components().size();
    std::vector<float> angle(components, 10.0f), target(components, 315.0f);
    for (auto _ : state) {
        for (size_t i = 0; i < components; ++i) {
            float s = std::fabs(target[i] - angle[i]) * 0.1f;
            float a = angle[i] - s;
            if (a < 0) a += 360.0f;
            if (a >= 360.0f) a -= 360.0f;
            angle[i] = a;
        }
        benchmark::DoNotOptimize(angle.data());
        benchmark::ClobberMemory();
    }
    state.counters["components"] = double(components);
}
BENCHMARK(PlainEasingLoop)->Unit(benchmark::kMicrosecond);

// A headless frame of the default scene beside its floor, the plain easing loop above, timed in
// turn in the same run: three runs of each, the medians and their ratio.
void HeadlessFrameBesideEasingLoop(benchmark::State& state) {
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    Engine engine(testing::loadDefaultScene(platform.resources), platform.services());
    for (int i = 0; i < 120; ++i) {
        platform.advance(1.0 / 60);
        engine.frame(1.0 / 60);
    }
    size_t components = 0;
    for (auto* o : engine.scene().objects()) components += o->components().size();
    std::vector<float> angle(components, 10.0f), target(components, 315.0f);
    using Clock = std::chrono::steady_clock;
    auto perRound = [](Clock::time_point t0, int n) {
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / n;
    };
    constexpr int rounds = 20000;
    std::vector<double> frames, loops;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            platform.events.clear();
            auto t0 = Clock::now();
            for (int i = 0; i < rounds; ++i) {
                platform.advance(1.0 / 60);
                engine.frame(1.0 / 60);
                if (platform.events.lines().size() > 10000) platform.events.clear();
            }
            frames.push_back(perRound(t0, rounds));
            t0 = Clock::now();
            for (int i = 0; i < rounds; ++i) {
                for (size_t k = 0; k < components; ++k) {
                    float step = std::fabs(target[k] - angle[k]) * 0.1f;
                    float a = angle[k] - step;
                    if (a < 0) a += 360.0f;
                    if (a >= 360.0f) a -= 360.0f;
                    angle[k] = a;
                }
                benchmark::DoNotOptimize(angle.data());
                benchmark::ClobberMemory();
            }
            loops.push_back(perRound(t0, rounds));
        }
    }
    std::sort(frames.begin(), frames.end());
    std::sort(loops.begin(), loops.end());
    state.counters["frame_us"] = frames[1];
    state.counters["floor_us"] = loops[1];
    state.counters["ratio"] = frames[1] / loops[1];
    std::ifstream loadavg("/proc/loadavg");
    double load = 0;
    loadavg >> load;
    state.counters["load"] = load;
}
BENCHMARK(HeadlessFrameBesideEasingLoop)->Unit(benchmark::kSecond)->Iterations(1);

void DefaultSceneLoad(benchmark::State& state) {
    HeadlessPlatform platform(CRUSCOTTO_ASSETS_DIR);
    for (auto _ : state) benchmark::DoNotOptimize(testing::loadDefaultScene(platform.resources));
}
BENCHMARK(DefaultSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cruscotto
