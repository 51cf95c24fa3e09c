// The window program with an MBTiles file that never answers, as a real process (SDL's offscreen
// driver, Mesa's software GL): the window comes up and runs its frames, and SIGTERM ends it,
// whether the file's open or one of its lookups would run for ever.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/settings_file.hpp"
#include "core/settings_record.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace testing;
namespace fs = std::filesystem;

struct FileCase {
    const char* name;
    const char* sql;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class DesktopMapFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(DesktopMapFile, NeitherHoldsTheWindowNorItsEnd) {
    TempDir dir;
    const std::string data = dir.file("data"), empty = dir.file("share");
    fs::create_directories(data);
    fs::create_directories(empty);
    const std::string map = dir.file("hostile.mbtiles");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(map.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, GetParam().sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    writeText(dir.file("config.toml"),
              "[paths]\ndata = \"" + data +
                  "\"\n[location]\nsource = \"fixed\"\nfixed_latitude = 42.5\n"
                  "fixed_longitude = 12.5\n[map]\nsource = \"mbtiles\"\nmbtiles_file = \"" +
                  map +
                  "\"\n[weather]\nip_echo_url = \"http://127.0.0.1:9\"\n"
                  "geolocation_url = \"http://127.0.0.1:9\"\n"
                  "service_url = \"http://127.0.0.1:9\"\nicon_url = \"http://127.0.0.1:9\"\n");
    const std::string settings = SettingsFile::pathIn(data);
    std::string text;
    for (auto& l : SettingsRecord{}.toLines()) text += l + "\n";
    writeText(settings, text);
    ChildProcess program(CRUSCOTTO_PROGRAM,
                         {"--config", dir.file("config.toml"), "--assets", CRUSCOTTO_ASSETS_DIR},
                         {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "HOME=" + dir.path,
                          "XDG_DATA_HOME=" + empty, "XDG_DATA_DIRS=" + empty,
                          "XDG_CACHE_HOME=" + dir.file("cache"), "ASAN_OPTIONS=detect_leaks=0"},
                         "", dir.file("err"));
    ASSERT_TRUE(program.started());
    // The first frame's write-back of the settings (its spare file): the frames run.
    const std::string spare = settings + ".tmp";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(spare) && std::chrono::steady_clock::now() < until && program.wait(0) == -1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(spare)) << "no frame ran";
    // Long enough for the map to be at the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
    // A hang guard only.
    EXPECT_EQ(program.wait(30), 0) << readText(dir.file("err"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DesktopMapFile,
    ::testing::Values(
        FileCase{"endlessOpen",
                 "CREATE VIEW tiles AS WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 "
                 "FROM r) SELECT n % 20 AS zoom_level, 0 AS tile_column, 0 AS tile_row, x'00' "
                 "AS tile_data FROM r"},
        FileCase{"endlessLookups",
                 "CREATE TABLE t (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER);"
                 "INSERT INTO t VALUES (0, 0, 0);"
                 "CREATE VIEW tiles AS SELECT zoom_level, tile_column, tile_row, (WITH RECURSIVE "
                 "r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r WHERE n < 0) "
                 "AS tile_data FROM t"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cruscotto
