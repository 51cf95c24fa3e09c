/*
 * Builds map tile files in temporary folders and checks what MbtilesFile makes of them: which
 * files it opens, which tiles it hands back and which notes it leaves. Well-formed files come from
 * MbtilesWriter, runSql or GDAL, awkward ones from SQL views, overwritten pages and things that
 * are not databases. A file is written and its connection closed before MbtilesFile::open sees it;
 * the tests then call tile and collect messages with takeNotes, which also empties the list. Keys
 * passed to tile count y from the north, while rows in the file count from the south.
 */
#include "platform/mbtiles/mbtiles_file.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <span>
#include <thread>

#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "platform/png/spng_decoder.hpp"
#include "tests/platform/mbtiles/mbtiles_sql.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;
using testing::endless;
using testing::runSql;
using testing::solidPng;
using testing::TempDir;

// The colour is packed as 0xRRGGBBAA, so 0xff0000ff is opaque red and 0x00ff00ff opaque green. The
// bytes go into a std::string because that is what MbtilesWriter::tile binds.
std::string tilePng(std::uint32_t rgba) {
    auto bytes = solidPng(256, 256, rgba);
    return std::string(bytes.begin(), bytes.end());
}

// An MBTiles file written as the format describes it, with SQLite.
class MbtilesWriter {
public:
    // The metadata table starts empty, so a test that sets no format or zoom range leaves the
    // reader to work without them.
    explicit MbtilesWriter(const std::string& path, bool indexed = true) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        exec("CREATE TABLE metadata (name TEXT, value TEXT)");
        exec(
            "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
            "tile_data BLOB)");
        if (indexed)
            exec("CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row)");
    }
    // Tests put the writer in an inner block so that this close happens before the file is opened
    // for reading or compared.
    ~MbtilesWriter() { sqlite3_close(db_); }
    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        // On success error is still null, which sqlite3_free accepts as a no-op.
        sqlite3_free(error);
    }
    void meta(const std::string& name, const std::string& value) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO metadata VALUES (?1, ?2)", -1, &s, nullptr);
        // SQLITE_TRANSIENT makes SQLite take its own copy, and -1 tells it to read up to the
        // terminating zero.
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
    }
    // row as the file counts it: from the south.
    void tile(int z, int x, int row, const std::string& bytes) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)", -1, &s, nullptr);
        sqlite3_bind_int(s, 1, z);
        sqlite3_bind_int(s, 2, x);
        sqlite3_bind_int(s, 3, row);
        // Bound with an explicit length, since image data may hold zero bytes that would end a C
        // string early.
        sqlite3_bind_blob(s, 4, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
    }

private:
    sqlite3* db_ = nullptr;
};

// Decodes the tile and samples the red byte of the pixel at column 128, row 128. With 256 pixels
// to a row and 4 bytes to a pixel that is (128 * 256 + 128) * 4 = 131584. The result is 0 when
// decoding fails.
std::uint8_t redOf(const std::string& png) {
    SpngDecoder decoder;
    std::string error;
    auto image = decoder.decode(
        std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()), error);
    return image ? image->rgba[(128 * 256 + 128) * 4] : 0;
}

TEST(MbtilesFile, ReadsTilesWithTheirRowsCountedFromTheSouth) {
    TempDir dir;
    const std::string path = dir.file("home.mbtiles");
    {
        MbtilesWriter w(path);
        w.meta("name", "home");
        w.meta("format", "png");
        w.meta("minzoom", "1");
        w.meta("maxzoom", "2");
        // Holds what plainAttribution has to deal with in one string: a link tag, two entities,
        // and a newline with spaces that must shrink to one space.
        w.meta("attribution",
               "<a href=\"https://www.openstreetmap.org/copyright\">&copy; OpenStreetMap "
               "contributors</a>\n  &amp; friends");
        // A row becomes y = 2^z - 1 - row. Here row 1 of zoom 1 is y = 0, and in the third tile
        // row 0 of zoom 2 is y = 3, which is why the lookups below use other numbers than these
        // calls.
        w.tile(1, 0, 1, tilePng(0xff0000ff));  // north-west
        w.tile(1, 1, 0, tilePng(0x00ff00ff));  // south-east
        w.tile(2, 3, 0, tilePng(0x0000ffff));
    }
    std::string error;
    auto file = MbtilesFile::open(path, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->minZoom(), 1);
    EXPECT_EQ(file->maxZoom(), 2);
    EXPECT_EQ(file->attribution(), "\u00a9 OpenStreetMap contributors & friends");
    auto nw = file->tile({1, 0, 0});
    ASSERT_TRUE(nw);
    EXPECT_EQ(redOf(nw->bytes), 0xff);
    // A tile from a file has no expiry, which the infinite time expresses.
    EXPECT_EQ(nw->freshUntil, std::numeric_limits<double>::infinity());
    // Key {1, 0, 1} turns into column 0, row 0, which was not written. A reader that forgot to
    // flip the rows would find the north-west tile here.
    EXPECT_FALSE(file->tile({1, 0, 1}));
    ASSERT_TRUE(file->tile({1, 1, 1}));
    EXPECT_EQ(redOf(file->tile({1, 1, 1})->bytes), 0);
    EXPECT_TRUE(file->tile({2, 3, 3}));
    // One column past the two that zoom 1 has, a negative column, and a zoom whose 2^40 rows would
    // overflow a 32-bit shift.
    for (TileKey outside : {TileKey{1, 2, 0}, TileKey{1, -1, 0}, TileKey{40, 0, 0}})
        EXPECT_FALSE(file->tile(outside));
}

TEST(MbtilesFile, IsOpenedReadOnlyAndNeverChanged) {
    TempDir dir;
    const std::string path = dir.file("home.mbtiles");
    {
        MbtilesWriter w(path);
        w.tile(0, 0, 0, tilePng(0xff0000ff));
    }
    // Taken after the writer has closed, so its own changes are already in the file and later
    // differences can come only from reading.
    const std::string before = testing::readText(path);
    const auto listing = [&] {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename());
        return names;
    };
    const auto files = listing();
    {
        // The reader lives in this block, so the comparison below also covers what closing it does
        // to the folder.
        std::string error;
        auto file = MbtilesFile::open(path, error);
        ASSERT_TRUE(file) << error;
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(file->tile({0, 0, 0}));
        // No minzoom or maxzoom was written, so the range has to come from the tiles themselves,
        // and the single tile is at zoom 0.
        EXPECT_EQ(file->minZoom(), 0);
        EXPECT_EQ(file->maxZoom(), 0);
    }
    EXPECT_EQ(testing::readText(path), before);
    EXPECT_EQ(listing(), files) << "no journal or lock file left beside it";
}

// One thing found at the path that must not open. make creates it, or does nothing so that the
// path stays missing.
struct RefusedCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* error;  // the start of the reason
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class MbtilesRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(MbtilesRefused, AFileThatIsNotMbtilesIsRefusedWithTheReason) {
    TempDir dir;
    const std::string path = dir.file("x.mbtiles");
    GetParam().make(path);
    std::string error;
    EXPECT_FALSE(MbtilesFile::open(path, error));
    // Compared as a prefix, so a case can leave out the tail of a longer message.
    EXPECT_TRUE(error.starts_with(GetParam().error)) << error;
}

// The lambda at the end turns name into the test's suffix, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, MbtilesRefused,
    ::testing::Values(
        RefusedCase{"missing", [](const std::string&) {}, "unable to open database file"},
        RefusedCase{"text",
                    [](const std::string& p) { testing::writeText(p, "tiles, honestly\n"); },
                    "not an MBTiles file (file is not a database)"},
        RefusedCase{"anotherDatabase",
                    [](const std::string& p) {
                        // A sound database with the wrong tables: it gets past the check that
                        // stops plain text and fails at the query for tiles.
                        sqlite3* db = nullptr;
                        sqlite3_open(p.c_str(), &db);
                        sqlite3_exec(db, "CREATE TABLE songs (title TEXT)", nullptr, nullptr,
                                     nullptr);
                        sqlite3_close(db);
                    },
                    "not an MBTiles file (no such table: tiles)"},
        RefusedCase{"jpegTiles",
                    [](const std::string& p) {
                        MbtilesWriter w(p);
                        w.meta("format", "jpg");
                        w.tile(0, 0, 0, "\xff\xd8\xff");
                    },
                    "its tiles are jpg; only png tiles are shown"},
        RefusedCase{"vectorTiles",
                    [](const std::string& p) {
                        // No tile is written, yet the expected reason is the format and not the
                        // lack of tiles, so the format has to be judged first.
                        MbtilesWriter w(p);
                        w.meta("format", "pbf");
                    },
                    "its tiles are pbf"},
        RefusedCase{"noTiles", [](const std::string& p) { MbtilesWriter w(p); },
                    "it holds no tiles"},
        // Opening a FIFO waits for a writer, for ever.
        RefusedCase{"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                    "not a regular file"},
        RefusedCase{"folder", [](const std::string& p) { fs::create_directories(p); },
                    "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A second writer: GDAL's MBTiles driver, from a small raster of a red square near Rome.
TEST(MbtilesFile, ReadsAFileThatGdalWrote) {
    constexpr double pi = 3.14159265358979323846;
    // GDAL is an outside program, so a machine without it skips the test rather than failing it.
    if (!testing::haveProgram("gdal_translate")) GTEST_SKIP() << "gdal_translate (gdal-bin)";
    TempDir dir;
    testing::writeBytes(dir.file("in.png"), solidPng(64, 64, 0xff0000ff));
    // The -a_ullr corners are upper left longitude and latitude, then lower right. They span 0.02
    // degrees each way around 12.5 east, 42.5 north, the point looked up below.
    testing::ChildProcess gdal("gdal_translate", {"-q", "-of", "MBTILES", "-a_srs", "EPSG:4326",
                                                  "-a_ullr", "12.49", "42.51", "12.51", "42.49",
                                                  dir.file("in.png"), dir.file("rome.mbtiles")});
    ASSERT_EQ(gdal.wait(30), 0);
    std::string error;
    auto file = MbtilesFile::open(dir.file("rome.mbtiles"), error);
    ASSERT_TRUE(file) << error;
    const int z = file->maxZoom();
    // The raster has 64 pixels across 0.02 degrees, about 0.00031 degrees each. A 256-pixel tile
    // reaches that detail near zoom 12, where a pixel is 360 / (256 * 4096) = 0.00034 degrees, so
    // 10 leaves room for rounding.
    EXPECT_GE(z, 10);
    // The tile that holds 42.5, 12.5 at that zoom, by the slippy-map formulas.
    const double n = std::ldexp(1.0, z), lat = 42.5 * pi / 180;
    // At zoom 10, for example, n is 1024: x = 192.5 / 360 * 1024 = 547.6, cut to 547, and y comes
    // to 378.2, cut to 378. This y counts from the north, as tile expects.
    const TileKey rome{z, int((12.5 + 180) / 360 * n),
                       int((1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / pi) / 2 * n)};
    auto tile = file->tile(rome);
    ASSERT_TRUE(tile) << rome.z << "/" << rome.x << "/" << rome.y;
    SpngDecoder decoder;
    auto image = decoder.decode(
        std::span(reinterpret_cast<const std::uint8_t*>(tile->bytes.data()), tile->bytes.size()),
        error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 256);
    // One opaque, pure red pixel is enough, because the small square need not fill the tile. The
    // loop steps by 4, the bytes of one RGBA pixel.
    bool red = false;
    for (size_t i = 0; i < image->rgba.size(); i += 4)
        red |= image->rgba[i] == 255 && image->rgba[i + 1] == 0 && image->rgba[i + 3] == 255;
    EXPECT_TRUE(red) << "the square is in the tile";
}

// SQL run on a file as its maker would, to build what a hostile one holds.
// Short, so that the tests do not wait long; the outcome, not the time, is checked.
constexpr MbtilesDeadlines quick{0.3, 0.3};

// SQL for a file that has the expected names but holds a query that cannot finish.
struct EndlessOpenCase {
    const char* name;
    std::string sql;
};

void PrintTo(const EndlessOpenCase& c, std::ostream* out) { *out << c.name; }

class MbtilesEndlessOpen : public ::testing::TestWithParam<EndlessOpenCase> {};

// Without a deadline the open would hang here instead of failing. The message repeats the limit
// passed in quick, so changing that constant changes the expected text too.
TEST_P(MbtilesEndlessOpen, IsStoppedAtItsDeadlineAndRefused) {
    TempDir dir;
    const std::string path = dir.file("endless.mbtiles");
    runSql(path, GetParam().sql);
    std::string error;
    EXPECT_FALSE(MbtilesFile::open(path, error, quick));
    EXPECT_EQ(error, "reading it took longer than 0.3 s");
}

// The first view yields zooms 0 to 19 over and over, so a search for the smallest or largest does
// not end. The second file has a sound tiles table and hangs only where a metadata value is
// computed.
INSTANTIATE_TEST_SUITE_P(
    Views, MbtilesEndlessOpen,
    ::testing::Values(
        EndlessOpenCase{"tiles",
                        "CREATE VIEW tiles AS WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT "
                        "n + 1 FROM r) SELECT n % 20 AS zoom_level, 0 AS tile_column, 0 AS "
                        "tile_row, x'00' AS tile_data FROM r"},
        EndlessOpenCase{"metadata",
                        std::string("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                                    "tile_row INTEGER, tile_data BLOB);"
                                    "INSERT INTO tiles VALUES (0, 0, 0, x'00');"
                                    "CREATE VIEW metadata AS SELECT 'name' AS name, ") +
                            endless + " AS value"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file whose tiles are views: one that never ends, one that SQLite would build as 900 MB.
class MbtilesHostileTile : public ::testing::Test {
protected:
    // Puts the SQL expression tileData in the tile_data column. The key columns come from a real
    // one-row table, so the open can finish and the costly part waits until tile 0/0/0 is looked
    // up.
    std::string make(const std::string& tileData) {
        const std::string path = dir.file("hostile.mbtiles");
        runSql(path,
               "CREATE TABLE t (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER);"
               "INSERT INTO t VALUES (0, 0, 0);"
               "CREATE VIEW tiles AS SELECT zoom_level, tile_column, tile_row, " +
                   tileData + " AS tile_data FROM t");
        return path;
    }
    // A member, so the folder outlives make and the file is still there while the test body reads
    // it.
    TempDir dir;
};

TEST_F(MbtilesHostileTile, ALookupWithoutEndIsStoppedAndNotedOnce) {
    const std::string path = make(endless);
    std::string error;
    auto file = MbtilesFile::open(path, error, quick);
    ASSERT_TRUE(file) << error;
    // Clears what the open itself noted, such as the missing index on t, so that the final
    // comparison sees just the notes of the lookups.
    file->takeNotes();
    // Looked up twice on purpose: both lookups must fail, while the list below holds a single
    // note.
    EXPECT_FALSE(file->tile({0, 0, 0}));
    EXPECT_FALSE(file->tile({0, 0, 0}));
    EXPECT_EQ(file->takeNotes(),
              std::vector<std::string>{"map tiles: " + path +
                                       ": looking up the tile 0/0/0 took longer than 0.3 s and "
                                       "was stopped; slow lookups are not noted again"});
}

TEST_F(MbtilesHostileTile, ATileLargerThanTheCapIsRefusedBeforeSqliteBuildsIt) {
    const std::string path = make("zeroblob(900000000)");
    std::string error;
    // Opened with the default deadlines, so that the size limit and not the time is what refuses
    // the tile.
    auto file = MbtilesFile::open(path, error);
    ASSERT_TRUE(file) << error;
    file->takeNotes();
    // Passing 1 resets SQLite's peak to its present use, so memory spent while opening the file
    // does not count.
    sqlite3_memory_highwater(1);
    EXPECT_FALSE(file->tile({0, 0, 0}));
    EXPECT_FALSE(file->tile({0, 0, 0}));
    // The limit is 16 MiB, far above the 1 MiB cap on a tile and far below the 900,000,000 bytes
    // the view asks for.
    EXPECT_LT(sqlite3_memory_highwater(0), 16 << 20) << "SQLite's own allocations at their peak";
    EXPECT_EQ(file->takeNotes(), std::vector<std::string>{"map tiles: " + path +
                                                          ": the tile 0/0/0 is larger than "
                                                          "1048576 bytes; such tiles are left "
                                                          "out"});
}

// A card damaged among the tiles: the open reads the two ends of the index, not all of it, and
// the tiles outside the damage are shown.
TEST(MbtilesFile, OpensWhenTheIndexIsDamagedBetweenItsEnds) {
    TempDir dir;
    const std::string path = dir.file("damaged.mbtiles");
    // Writes 40,000 tiles, 10,000 for each zoom from 10 to 13. Row n = 12345, for example, gets
    // zoom 11, column 345, row 2. The three values together determine n, so the unique index
    // accepts them all.
    runSql(path,
           "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
           "tile_data BLOB);"
           "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);"
           "WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n < 39999) "
           "INSERT INTO tiles SELECT 10 + n / 10000, n % 1000, n / 1000 % 10, x'89504e47' FROM c");
    // A leaf of the index in its middle, by SQLite's own account of its pages.
    long page = 0, pageSize = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        // dbstat is a virtual table present only when SQLite was built with it, hence the error
        // text on failure. Ordering by path lists the leaves in the order of the tree, so
        // neighbours in the list hold neighbouring keys.
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT pageno, pgsize FROM dbstat WHERE name = 'tile_index' "
                                     "AND pagetype = 'leaf' ORDER BY path",
                                     -1, &s, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        std::vector<std::pair<long, long>> leaves;
        while (sqlite3_step(s) == SQLITE_ROW)
            leaves.emplace_back(sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1));
        sqlite3_finalize(s);
        sqlite3_close(db);
        // With ten leaves or more the middle one is clear of both the first and the last.
        ASSERT_GE(leaves.size(), 10u);
        std::tie(page, pageSize) = leaves[leaves.size() / 2];
    }
    {
        // Opened for both reading and writing because writing alone would empty the file.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // SQLite numbers its pages from 1, so page 5 of 4096 bytes starts at 4 * 4096 = 16384.
        f.seekp((page - 1) * pageSize);
        // As long as a whole page, so the page's header is overwritten along with its entries and
        // the neighbouring pages stay intact.
        const std::string junk(size_t(pageSize), '\x5a');
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    std::string error;
    auto file = MbtilesFile::open(path, error);
    ASSERT_TRUE(file) << error;
    // The lowest and highest zoom sit at the two ends of the index, which the damage did not
    // touch.
    EXPECT_EQ(file->minZoom(), 10);
    EXPECT_EQ(file->maxZoom(), 13);
    // Row 0 of zoom 10 counts from the south: y = 2^10 - 1.
    EXPECT_TRUE(file->tile({10, 0, 1023}));
}

// A layout of the tiles and whether opening or reading it should leave the note about a missing
// index.
struct IndexCase {
    const char* name;
    std::string sql;
    bool noted;
};

void PrintTo(const IndexCase& c, std::ostream* out) { *out << c.name; }

class MbtilesIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(MbtilesIndex, AFileWithoutTheIndexIsNotedOnceAndStillServes) {
    TempDir dir;
    const std::string path = dir.file("x.mbtiles");
    runSql(path, GetParam().sql);
    std::string error;
    auto file = MbtilesFile::open(path, error);
    ASSERT_TRUE(file) << error;
    // Several lookups, so a note written per lookup would show up as more than one.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(file->tile({0, 0, 0}));
    const auto notes = file->takeNotes();
    if (!GetParam().noted) {
        // The streamed notes[0] is evaluated only when the check fails, that is when the list has
        // an element.
        EXPECT_TRUE(notes.empty()) << notes[0];
        return;
    }
    EXPECT_EQ(notes, std::vector<std::string>{
                         "map tiles: " + path +
                         " has no index on (zoom_level, tile_column, tile_row), so each tile is "
                         "a search of the whole file; it is only read, so none is added"});
    // The call above already took the note, and it must not come back.
    EXPECT_TRUE(file->takeNotes().empty());
}

// The four bytes of tile_data are no complete image. The lookups still succeed, so tile must hand
// bytes over without decoding them.
const std::string plainTable =
    "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
    "tile_data BLOB); INSERT INTO tiles VALUES (0, 0, 0, x'89504e47');";
// As mb-util and TileMill write them: the tiles a view of a map of ids and their images.
const std::string mapAndImages =
    "CREATE TABLE map (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_id TEXT);"
    "CREATE TABLE images (tile_data BLOB, tile_id TEXT);"
    "INSERT INTO map VALUES (0, 0, 0, 'a'); INSERT INTO images VALUES (x'89504e47', 'a');"
    "CREATE VIEW tiles AS SELECT map.zoom_level AS zoom_level, map.tile_column AS tile_column, "
    "map.tile_row AS tile_row, images.tile_data AS tile_data FROM map JOIN images ON "
    "images.tile_id = map.tile_id;";

// The view needs both of its indexes to count as indexed: one finds the id for a key, the other
// the image for that id.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MbtilesIndex,
    ::testing::Values(
        IndexCase{"indexedTable",
                  plainTable + "CREATE UNIQUE INDEX t ON tiles (zoom_level, tile_column, tile_row)",
                  false},
        IndexCase{"unindexedTable", plainTable, true},
        IndexCase{"indexedView",
                  mapAndImages + "CREATE UNIQUE INDEX m ON map (zoom_level, tile_column, tile_row);"
                                 "CREATE UNIQUE INDEX i ON images (tile_id)",
                  false},
        IndexCase{"viewWithoutIndexes", mapAndImages, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MbtilesAttribution, MarkupIsTakenOut) {
    // Tags vanish without leaving a space, and the entity becomes the character itself.
    EXPECT_EQ(plainAttribution("<b>Map</b> data &copy; <i>someone</i>"), "Map data \u00a9 someone");
    EXPECT_EQ(plainAttribution("  a \n\t b  "), "a b");
    // An entity it does not know stays as written, ampersand included.
    EXPECT_EQ(plainAttribution("x &unknown; y"), "x &unknown; y");
    // A tag that is not closed takes the rest of the text with it.
    EXPECT_EQ(plainAttribution("<unclosed tag"), "");
    // The limit is 120 bytes, not characters.
    EXPECT_EQ(plainAttribution(std::string(300, 'a')).size(), 120u);
    // Not cut inside a UTF-8 sequence.
    std::string accents;
    // Each accent takes two bytes, 200 in all, so the cut at 120 falls between two characters and
    // keeps 60 of them. The last byte is then the second half of one.
    for (int i = 0; i < 100; ++i) accents += "\u00e9";
    const std::string cut = plainAttribution(accents);
    EXPECT_EQ(cut.size(), 120u);
    EXPECT_EQ(cut.back(), '\xa9');
    // Here the accent would fill bytes 120 and 121. Keeping 120 would leave half of it, so the
    // whole character goes and 119 bytes remain.
    EXPECT_EQ(plainAttribution(std::string(119, 'a') + "\u00e9"), std::string(119, 'a'));
}

}  // namespace
}  // namespace cruscotto
