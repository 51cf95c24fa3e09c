// What the window program prints on standard error: warnings and errors only by default, the
// debug log too with --verbose or log.level = "debug". The real program, in SDL's offscreen
// driver, with its data, config and desktop applications in a scratch folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/child_process.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace testing;
namespace fs = std::filesystem;

struct WindowCase {
    const char* name;
    std::vector<std::string> args;
    const char* configLine;
    bool debugShown;
};

class WindowLog : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowLog, DebugLinesOnlyWhenAskedFor) {
    const WindowCase& p = GetParam();
    TempDir dir("cruscotto-window-log");
    // The map tile asks for its first map once the start routines have run (and logged).
    LoopbackServer map;
    map.serve("/wms", LoopbackServer::Reply::withStatus(404, ""));
    const std::string nobody = "\"http://127.0.0.1:9\"\n";
    writeText(dir.file("config.toml"),
              "[paths]\ndata = \"data\"\n[location]\nsource = \"none\"\n[map]\nservice_url = \"" +
                  map.url("/wms") + "\"\n[weather]\nip_echo_url = " + nobody +
                  "geolocation_url = " + nobody + "service_url = " + nobody +
                  "icon_url = " + nobody + p.configLine);
    const std::string program =
        (fs::path(CRUSCOTTO_ASSETS_DIR).parent_path() / "cruscotto").string();
    std::vector<std::string> args{"--config", dir.file("config.toml"), "--assets",
                                  CRUSCOTTO_ASSETS_DIR};
    args.insert(args.end(), p.args.begin(), p.args.end());
    const std::string errors = dir.file("stderr");
    {
        ChildProcess window(
            program, args,
            {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "HOME=" + dir.path,
             "XDG_DATA_HOME=" + dir.file("share"), "XDG_DATA_DIRS=" + dir.file("share"),
             "XDG_CONFIG_HOME=" + dir.file("config")},
            "", errors);
        ASSERT_TRUE(window.started());
        for (int i = 0; i < 800 && map.hits() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_GT(map.hits(), 0) << readText(errors);
    }
    const std::string shown = readText(errors);
    const bool debug = shown.find("VVV::: This system is in English. ") != std::string::npos;
    EXPECT_EQ(debug, p.debugShown) << shown;
    if (!p.debugShown) {
        EXPECT_EQ(shown.find("VVV"), std::string::npos) << shown;
    }
}

// No sound device: ALSA's own messages, which libasound prints while SDL opens the device, stay
// out of standard error, and the program says once that it runs silently.
TEST(WindowLogAudio, WithoutASoundDeviceOneLineSaysSo) {
    TempDir dir("cruscotto-window-alsa");
    LoopbackServer map;
    map.serve("/wms", LoopbackServer::Reply::withStatus(404, ""));
    const std::string nobody = "\"http://127.0.0.1:9\"\n";
    writeText(dir.file("config.toml"),
              "[paths]\ndata = \"data\"\n[location]\nsource = \"none\"\n[map]\nservice_url = \"" +
                  map.url("/wms") + "\"\n[weather]\nip_echo_url = " + nobody +
                  "geolocation_url = " + nobody + "service_url = " + nobody +
                  "icon_url = " + nobody);
    const std::string errors = dir.file("stderr");
    {
        // A device name ALSA does not know, so that a machine with a sound card fails the same.
        ChildProcess window(
            (fs::path(CRUSCOTTO_ASSETS_DIR).parent_path() / "cruscotto").string(),
            {"--config", dir.file("config.toml"), "--assets", CRUSCOTTO_ASSETS_DIR},
            {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=alsa", "AUDIODEV=cruscotto-no-such-pcm",
             "HOME=" + dir.path, "XDG_DATA_HOME=" + dir.file("share"),
             "XDG_DATA_DIRS=" + dir.file("share"), "XDG_CONFIG_HOME=" + dir.file("config")},
            "", errors);
        ASSERT_TRUE(window.started());
        for (int i = 0; i < 800 && map.hits() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_GT(map.hits(), 0) << readText(errors);
    }
    const std::string shown = readText(errors);
    EXPECT_EQ(shown.find("ALSA lib"), std::string::npos) << shown;
    size_t lines = 0;
    for (size_t at = shown.find("audio: no sound device"); at != std::string::npos;
         at = shown.find("audio: no sound device", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Program, WindowLog,
    ::testing::Values(WindowCase{"Quiet", {}, "", false},
                      WindowCase{"Verbose", {"--verbose"}, "", true},
                      WindowCase{"ConfigDebug", {}, "[log]\nlevel = \"debug\"\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cruscotto
