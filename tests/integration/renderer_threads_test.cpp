// The software rasteriser's threads: chosen before the window's GL context is made, so that the
// context runs that many, and never in place of the user's own LP_NUM_THREADS.
#include "app/renderer_threads.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/config.hpp"
#include "app/desktop_runtime.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "tests/support/offscreen_video.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

// The threads of this process that llvmpipe runs ("llvmpipe-N").
int rasteriserThreads() {
    int n = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "comm");
        std::string name;
        std::getline(in, name);
        n += name.rfind("llvmpipe-", 0) == 0;
    }
    return n;
}

// The variable as the test found it, back after each test.
class RendererThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* v = std::getenv("LP_NUM_THREADS")) saved = v, had = true;
    }
    void TearDown() override {
        if (had)
            setenv("LP_NUM_THREADS", saved.c_str(), 1);
        else
            unsetenv("LP_NUM_THREADS");
    }
    std::string saved;
    bool had = false;
};

TEST_F(RendererThreadsTest, AUsersOwnSettingWins) {
    for (const char* told : {"1", "0", "12", ""}) {
        setenv("LP_NUM_THREADS", told, 1);
        const std::string line = chooseRendererThreads();
        EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), told);
        EXPECT_NE(line.find("as set"), std::string::npos) << line;
    }
}

TEST_F(RendererThreadsTest, FewThreadsWhateverTheCoresAndNoneOnOneCore) {
    EXPECT_EQ(rendererThreadsFor(1), 0);
    EXPECT_EQ(rendererThreadsFor(2), 2);
    for (int cores = 2; cores <= 256; ++cores) {
        EXPECT_GE(rendererThreadsFor(cores), 2) << cores;
        EXPECT_LE(rendererThreadsFor(cores), std::min(cores, 4)) << cores;
        EXPECT_GE(rendererThreadsFor(cores), rendererThreadsFor(cores - 1)) << cores;
    }
}

TEST_F(RendererThreadsTest, TheWindowsContextRunsTheCountChosenForThisMachine) {
    // llvmpipe reads the variable when the GL driver starts: that must not have happened yet.
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "the GL driver was started before";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    unsetenv("LP_NUM_THREADS");
    const fs::path dir =
        fs::temp_directory_path() / ("cruscotto-threads-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "scene.json")
        << R"({"objects": [{"name": "Box", "mesh": {"primitive": "box"}}]})";
    Config c;
    c.paths.assets = CRUSCOTTO_ASSETS_DIR;
    c.paths.data = (dir / "data").string();
    c.window.width = 320;
    c.window.height = 200;
    c.app.location.source = LocationConfig::Source::none;
    std::ostringstream log;
    {
        DesktopRuntime runtime(c, DesktopOptions{(dir / "scene.json").string()}, log);
        // The driver stays to the end of the process, as for the other windowed tests.
        testing::keepOffscreenVideoLoaded();
        runtime.step(1.0 / 60);
        cpu_set_t set;
        CPU_ZERO(&set);
        ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
        const int chosen = rendererThreadsFor(CPU_COUNT(&set));
        EXPECT_EQ(std::getenv("LP_NUM_THREADS"), std::to_string(chosen));
        if (runtime.renderer().glVersion().find("llvmpipe") != std::string::npos) {
            EXPECT_EQ(rasteriserThreads(), chosen);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cruscotto
