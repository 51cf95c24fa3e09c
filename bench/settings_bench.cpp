// A settings file that does not restore, from the first frame to the save that replaces it
// (which keeps the old file aside first), at 1 KB, 1 MB and 1 GB: time and memory stay flat
// whatever its size. The big files are sparse, so the bench needs no disk space for them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "bench/bench_support.hpp"
#include "core/camera_animator.hpp"
#include "core/settings_file.hpp"
#include "displays/digit_controller.hpp"
#include "engine/engine.hpp"
#include "platform/files/file_storage.hpp"
#include "platform/headless/headless_platform.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

void UnrestorableFileToFirstSave(benchmark::State& state) {
    const off_t size = off_t(state.range(0));
    // On the disk the data directory would live on, not a memory file system.
    std::string dir = (fs::current_path() / "settings-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        state.SkipWithError("mkdtemp");
        return;
    }
    const std::string path = SettingsFile::pathIn(dir);
    HeadlessPlatform platform("");
    FileStorage storage(dir, true);
    Services services = platform.services();
    services.storageIn = &storage;
    // The peak since here, not over the whole process: other benchmarks ran before.
    bench::resetPeak();
    const double rssBefore = bench::residentBytes();
    for (auto _ : state) {
        state.PauseTiming();
        // Not a number on line 1, then zeros up to the size.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool made = fd >= 0 && ::write(fd, "x\n", 2) == 2 && ::ftruncate(fd, size) == 0;
        if (fd >= 0) ::close(fd);
        auto scene = std::make_unique<Scene>();
        auto& c = scene->create("AppGear").addComponent<CameraAnimator>();
        auto& digit = scene->create("DIGIT_PAGE_NUM");
        digit.addComponent<DigitController>();
        for (const char* seg :
             {"up", "upleft", "upright", "middle", "downright", "downleft", "down"})
            scene->create(std::string("DIGIT_PAGE_NUM_") + seg, &digit).addRenderer();
        Engine engine(std::move(scene), services);
        state.ResumeTiming();

        engine.frame(1.0 / 60);
        c.Animate(1);

        state.PauseTiming();
        // The new content is swapped in on the storage's thread.
        storage.waitForThread();
        std::error_code ec;
        if (!made || fs::file_size(path + ".broken", ec) != std::uintmax_t(size) ||
            fs::file_size(path, ec) > 1000)
            state.SkipWithError("the file was not kept aside and replaced");
        platform.events.clear();
        state.ResumeTiming();
    }
    state.counters["peak_rss_growth_MB"] = (bench::peakBytes() - rssBefore) / 1e6;
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(UnrestorableFileToFirstSave)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Arg(1 << 30)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

}  // namespace
}  // namespace cruscotto
