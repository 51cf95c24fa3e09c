// The window program as a user's system ends it: a real process (SDL's offscreen driver, Mesa's
// software GL) that has saved its settings gets SIGTERM or SIGINT and ends by itself, the newest
// record complete on disk and nothing of the save left beside it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/settings_file.hpp"
#include "core/settings_record.hpp"
#include "platform/files/file_storage.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr SettingsLayout line = SettingsRecord::line;

struct SignalCase {
    const char* name;
    int signal;
};

class DesktopQuit : public ::testing::TestWithParam<SignalCase> {};

TEST_P(DesktopQuit, EndsTheProgramWithTheSettingsSaved) {
    TempDir dir;
    const std::string data = dir.file("data"), empty = dir.file("share");
    fs::create_directories(data);
    fs::create_directories(empty);
    writeText(dir.file("config.toml"), "[paths]\ndata = \"" + data +
                                           "\"\n[location]\nsource = \"fixed\"\n"
                                           "[map]\nservice_url = \"http://127.0.0.1:9/wms\"\n"
                                           "[weather]\nip_echo_url = \"http://127.0.0.1:9\"\n"
                                           "geolocation_url = \"http://127.0.0.1:9\"\n"
                                           "service_url = \"http://127.0.0.1:9\"\n"
                                           "icon_url = \"http://127.0.0.1:9\"\n");
    // A file the first frame writes back changed: the lines past the record go empty.
    SettingsRecord stored;
    stored.nextAngle = 135;
    stored.kilometers = 4321;
    std::vector<std::string> lines = stored.toLines();
    for (size_t i = line.kilometers + 1; i < lines.size(); ++i) lines[i] = "left over";
    const std::string path = SettingsFile::pathIn(data);
    std::string text;
    for (auto& l : lines) text += l + "\n";
    writeText(path, text);

    // Built with the sanitizers, the program would end with the leak report of fontconfig and
    // the GL driver, which keep what they made for the life of the process.
    ChildProcess program(
        CRUSCOTTO_PROGRAM, {"--config", dir.file("config.toml"), "--assets", CRUSCOTTO_ASSETS_DIR},
        {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "HOME=" + dir.path,
         "XDG_DATA_HOME=" + empty, "XDG_DATA_DIRS=" + empty, "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(program.started());
    // The write-back has begun (its spare file is there): the window is up and the frames run.
    const std::string spare = path + ".tmp";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(spare) && std::chrono::steady_clock::now() < until && program.wait(0) == -1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(spare)) << "the program never saved";
    ASSERT_EQ(kill(program.pid(), GetParam().signal), 0);
    // A hang guard only; the time it takes is a figure for the benchmarks, not for a test.
    EXPECT_EQ(program.wait(30), 0) << "not ended by itself (128 + signal: killed by it)";

    auto written = splitLines(readText(path));
    ASSERT_EQ(written.size(), SettingsRecord::lineCount);
    const SettingsRecord::Reading reading = SettingsRecord::fromLines(written, SettingsRecord{});
    EXPECT_TRUE(reading.failure.empty()) << reading.failure;
    EXPECT_EQ(reading.record.nextAngle, 135.0f);
    EXPECT_EQ(reading.record.kilometers, 4321.0f);
    EXPECT_EQ(written[line.kilometers + 1], "") << "the newest record, not the one before";
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.txt"});
}

INSTANTIATE_TEST_SUITE_P(Signals, DesktopQuit,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cruscotto
