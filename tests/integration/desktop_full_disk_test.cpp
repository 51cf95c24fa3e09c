// The window program on a small card that its data and its cache share, filled to the last
// block: the first frame's save of the settings takes the room of cache entries and goes
// through. A real process (SDL's offscreen driver, Mesa's software GL) on a tmpfs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/settings_file.hpp"
#include "core/settings_record.hpp"
#include "platform/files/cache_folder.hpp"
#include "platform/files/file_storage.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/small_disk.hpp"

namespace cruscotto {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr SettingsLayout line = SettingsRecord::line;

// Writes the file until the disk refuses; false when it refused at once.
bool writeUntilFull(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (n == ssize_t(bytes.size())) return true;
    ::unlink(path.c_str());
    return false;
}

TEST(DesktopFullDisk, TheSettingsAreSavedOverTheCache) {
    SmallDisk disk("4m");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::string data = disk.file("data"), cache = disk.file("cache");
    fs::create_directories(data);
    fs::create_directories(cache + "/tile/t/18/1");
    // A record the first frame writes back changed: the lines past it go empty.
    SettingsRecord stored;
    stored.kilometers = 13051;
    std::vector<std::string> lines = stored.toLines();
    for (size_t i = line.kilometers + 1; i < lines.size(); ++i) lines[i] = "left over";
    const std::string settings = SettingsFile::pathIn(data);
    std::string text;
    for (auto& l : lines) text += l + "\n";
    writeText(settings, text);
    // Tiles of an earlier drive, then another program's file, to the last block.
    const std::string tile = CacheFolder::encode(std::string(60000, 't'));
    int kept = 0;
    while (writeUntilFull(cache + "/tile/t/18/1/" + std::to_string(kept) + ".entry", tile)) ++kept;
    ASSERT_GT(kept, 10);
    for (int size = 32768; size >= 1; size /= 2)
        while (
            writeUntilFull(disk.file("other" + std::to_string(size) + "-" + std::to_string(kept++)),
                           std::string(size_t(size), 'o'))) {
        }
    TempDir home;
    writeText(home.file("config.toml"),
              "[paths]\ndata = \"" + data + "\"\ncache = \"" + cache +
                  "\"\n[location]\nsource = \"fixed\"\n"
                  "[map]\nservice_url = \"http://127.0.0.1:9/wms\"\n"
                  "[weather]\nip_echo_url = \"http://127.0.0.1:9\"\n"
                  "geolocation_url = \"http://127.0.0.1:9\"\n"
                  "service_url = \"http://127.0.0.1:9\"\nicon_url = \"http://127.0.0.1:9\"\n");
    ChildProcess program(
        CRUSCOTTO_PROGRAM, {"--config", home.file("config.toml"), "--assets", CRUSCOTTO_ASSETS_DIR},
        {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "HOME=" + home.path,
         "XDG_DATA_HOME=" + home.path, "XDG_DATA_DIRS=" + home.path, "ASAN_OPTIONS=detect_leaks=0"},
        "", home.file("err"));
    ASSERT_TRUE(program.started());
    auto savedOnce = [&] {
        auto now = splitLines(readText(settings));
        return now.size() > line.kilometers + 1 && now[line.kilometers + 1].empty();
    };
    auto said = [&] {
        return readText(home.file("err")).find("for a save on a full disk") != std::string::npos;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(savedOnce() && said()) && std::chrono::steady_clock::now() < until &&
           program.wait(0) == -1)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
    EXPECT_EQ(program.wait(30), 0);
    EXPECT_TRUE(savedOnce()) << readText(home.file("err"));
    const SettingsRecord::Reading reading =
        SettingsRecord::fromLines(splitLines(readText(settings)), SettingsRecord{});
    EXPECT_TRUE(reading.failure.empty()) << reading.failure;
    EXPECT_EQ(reading.record.kilometers, 13051.0f);
    EXPECT_TRUE(said()) << readText(home.file("err"));
}

}  // namespace
}  // namespace cruscotto
