// MBTiles files, read as the map's thread reads them: the open of a file of three million tiles
// beside SQLite alone and the sqlite3 shell running the same two queries (and the shell running
// the one statement they replaced),
// a lookup in a file without the index beside one with it, and what a tile that SQLite would
// build as 900 MB costs the process beside an ordinary tile. The files are made once, with the
// sqlite3 shell, in bench-data/ of the folder the benchmark runs in.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/bench_support.hpp"
#include "platform/mbtiles/mbtiles_file.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long rows = 3000000;

// Three million tiles over zooms 10 to 18, each a few bytes (the open reads none of them).
std::string largeFile(bool indexed) {
    const std::string path =
        bench::dataFolder("mbtiles") + (indexed ? "/large.mbtiles" : "/large-unindexed.mbtiles");
    if (fs::exists(path)) return path;
    const std::string sql =
        std::string(
            "CREATE TABLE metadata (name TEXT, value TEXT);"
            "INSERT INTO metadata VALUES ('format', 'png');"
            "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row "
            "INTEGER, tile_data BLOB);") +
        (indexed ? "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);"
                 : "") +
        "WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n < " +
        std::to_string(rows - 1) +
        ") INSERT INTO tiles SELECT 10 + n / 333334, n % 65536, n / 65536, x'89504e47' FROM c;";
    if (bench::processSeconds({"sqlite3", path + ".part", sql}) < 0) return {};
    fs::rename(path + ".part", path);
    return path;
}

std::string viewFile(const std::string& name, const std::string& tileData) {
    const std::string path = bench::dataFolder("mbtiles") + "/" + name + ".mbtiles";
    fs::remove(path);
    bench::processSeconds({"sqlite3", path,
                           "CREATE TABLE t (zoom_level INTEGER, tile_column INTEGER, tile_row "
                           "INTEGER); INSERT INTO t VALUES (0, 0, 0); CREATE VIEW tiles AS SELECT "
                           "zoom_level, tile_column, tile_row, " +
                               tileData + " AS tile_data FROM t;"});
    return path;
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The floor: the same two queries with SQLite alone, in this process.
double bareTwoQueries(const std::string& path) {
    const auto t0 = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const char* sql :
         {"SELECT MIN(zoom_level) FROM tiles", "SELECT MAX(zoom_level) FROM tiles"}) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        sqlite3_step(s);
        benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return seconds(t0);
}

void MbtilesOpenOfThreeMillionTiles(benchmark::State& state) {
    const std::string path = largeFile(true);
    if (path.empty()) return state.SkipWithError("cannot make the file (the sqlite3 shell)");
    // Once for the page cache, as a file opened often is.
    std::string error;
    if (!MbtilesFile::open(path, error)) return state.SkipWithError(error.c_str());
    std::vector<double> ours, bare, two, one;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto file = MbtilesFile::open(path, error);
        ours.push_back(seconds(t0));
        benchmark::DoNotOptimize(file);
        bare.push_back(bareTwoQueries(path));
        two.push_back(bench::processSeconds(
            {"sqlite3", "-readonly", path,
             "SELECT MIN(zoom_level) FROM tiles; SELECT MAX(zoom_level) FROM tiles;"}));
        one.push_back(bench::processSeconds(
            {"sqlite3", "-readonly", path, "SELECT MIN(zoom_level), MAX(zoom_level) FROM tiles;"}));
    }
    state.counters["open_ms"] = bench::median(ours) * 1000;
    state.counters["bare_two_queries_ms"] = bench::median(bare) * 1000;
    state.counters["ratio_to_bare"] = bench::median(ours) / bench::median(bare);
    state.counters["shell_two_statements_ms"] = bench::median(two) * 1000;
    state.counters["shell_one_statement_ms"] = bench::median(one) * 1000;
    state.counters["load_1min"] = bench::loadAverage();
}
BENCHMARK(MbtilesOpenOfThreeMillionTiles)->Iterations(5)->Unit(benchmark::kMillisecond);

// The missing index is only noted: a lookup searches the whole file.
void MbtilesLookupWithoutTheIndex(benchmark::State& state) {
    const std::string indexed = largeFile(true), plain = largeFile(false);
    if (indexed.empty() || plain.empty())
        return state.SkipWithError("cannot make the files (the sqlite3 shell)");
    std::string error;
    auto with = MbtilesFile::open(indexed, error);
    auto without = MbtilesFile::open(plain, error);
    if (!with || !without) return state.SkipWithError(error.c_str());
    // A tile of zoom 18 near the end of the table.
    const TileKey key{18, 1000, (1 << 18) - 1 - 44};
    std::vector<double> a, b;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(without->tile(key));
        a.push_back(seconds(t0));
        t0 = Clock::now();
        benchmark::DoNotOptimize(with->tile(key));
        b.push_back(seconds(t0));
    }
    state.counters["lookup_ms"] = bench::median(a) * 1000;
    state.counters["indexed_lookup_ms"] = bench::median(b) * 1000;
    state.counters["ratio_to_indexed"] = bench::median(a) / bench::median(b);
    state.counters["load_1min"] = bench::loadAverage();
}
BENCHMARK(MbtilesLookupWithoutTheIndex)->Iterations(5)->Unit(benchmark::kMillisecond);

// What the lookup of one tile adds to the process at its peak.
double peakAdded(const std::string& path) {
    std::string error;
    auto file = MbtilesFile::open(path, error);
    if (!file) return -1;
    bench::resetPeak();
    const double before = bench::residentBytes();
    benchmark::DoNotOptimize(file->tile({0, 0, 0}));
    return bench::peakBytes() - before;
}

void MbtilesTileOf900MegabytesPeakMemory(benchmark::State& state) {
    const std::string huge = viewFile("zeroblob", "zeroblob(900000000)");
    const std::string plain = viewFile("plain", "zeroblob(20000)");
    double added = 0, floor = 0;
    for (auto _ : state) {
        added = peakAdded(huge);
        floor = peakAdded(plain);
    }
    state.counters["peak_added_MB"] = added / 1e6;
    state.counters["ordinary_tile_peak_added_MB"] = floor / 1e6;
    state.counters["load_1min"] = bench::loadAverage();
}
BENCHMARK(MbtilesTileOf900MegabytesPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cruscotto
