/*
 * Serves map tiles out of an SQLite file through one connection and one prepared lookup statement.
 * prepare() opens the file, checks its metadata and works out the zoom range; until it has
 * succeeded select_ is null and tile() finds nothing. Opening and lookups hold mutex_ and run
 * against a clock that SQLite's progress handler checks, so a slow query is cut off, and setting
 * stopping_ ends one that is under way. Problems with single tiles don't fail the source: they
 * become notes, at most one of each kind, which wait under a separate mutex for takeNotes().
 */
#include "platform/mbtiles/mbtiles_file.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "text/number_format.hpp"
#include "text/utf8.hpp"

namespace cruscotto {

// Works in one pass over the bytes: a tag vanishes without leaving a blank, and a '<' that is
// never closed swallows the rest.
std::string plainAttribution(std::string_view html) {
    static const std::pair<std::string_view, std::string_view> entities[] = {
        {"&copy;", "\u00a9"}, {"&amp;", "&"}, {"&lt;", "<"},  {"&gt;", ">"},
        {"&quot;", "\""},     {"&#39;", "'"}, {"&nbsp;", " "}};
    std::string out;
    bool inTag = false;
    for (size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        if (c == '<') {
            inTag = true;
            continue;
        }
        if (c == '&') {
            bool known = false;
            for (auto [name, text] : entities)
                if (html.substr(i).starts_with(name)) {
                    out += text;
                    // The loop's own ++i passes the last character: "&amp;" has 5, so i moves by 4
                    // here. An entity that isn't in the table is copied as it stands, from its '&'
                    // on.
                    i += name.size() - 1;
                    known = true;
                    break;
                }
            if (known) continue;
        }
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (blank) {
            // Leading blanks are dropped, and a run of them leaves one.
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else if ((unsigned char)c >= 0x20) {
            // The unsigned comparison lets UTF-8 bytes from 0x80 up through, which are negative
            // where char is signed; other control characters are dropped.
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.size() > 120) {
        // Whole characters only.
        size_t kept = 0;
        for (size_t at = 0; at < out.size();) {
            const size_t next = at + utf8::at(out, at).length;
            // The limit is in bytes: when 119 are kept and a two-byte character follows, next is
            // 121 and the text ends at 119.
            if (next > 120) break;
            kept = at = next;
        }
        out.resize(kept);
    }
    return out;
}

namespace {

// Room for a row's other columns beside a tile of the cap: SQLite measures whole rows too.
constexpr int rowSlack = 4096;
// SQLite instructions between two looks at the clock: a few microseconds.
constexpr int progressSteps = 1000;

std::string seconds(double s) { return numbers::general(float(s)) + " s"; }

std::string keyText(const TileKey& k) {
    return std::to_string(k.z) + "/" + std::to_string(k.x) + "/" + std::to_string(k.y);
}

}  // namespace

MbtilesFile::MbtilesFile(std::string path, Deadlines deadlines)
    : path_(std::move(path)), deadlines_(deadlines) {}

std::unique_ptr<MbtilesFile> MbtilesFile::open(const std::string& path, std::string& error,
                                               Deadlines deadlines) {
    auto file = std::make_unique<MbtilesFile>(path, deadlines);
    error = file->prepare();
    if (!error.empty()) return nullptr;
    return file;
}

// The statement goes first, since SQLite refuses to close a connection that still has one. Both
// calls accept null, as after a failed prepare().
MbtilesFile::~MbtilesFile() {
    sqlite3_finalize(select_);
    sqlite3_close(db_);
}

// SQLite calls this while a statement runs, and a nonzero answer ends that statement with
// SQLITE_INTERRUPT. overran_ is set only for the deadline, so that callers can tell it from a
// stop.
int MbtilesFile::progress(void* self) {
    auto* file = static_cast<MbtilesFile*>(self);
    if (file->stopping_) return 1;
    if (Clock::now() < file->until_) return 0;
    file->overran_ = true;
    return 1;
}

void MbtilesFile::startClock(double s) {
    until_ = Clock::now() +
             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    overran_ = false;
}

// Only the first call reads the file. One clock covers the whole open, however many statements it
// takes.
std::string MbtilesFile::prepare() {
    std::lock_guard lock(mutex_);
    if (prepared_) return {};
    prepared_ = true;
    startClock(deadlines_.openSeconds);
    std::string error = openLocked();
    if (!error.empty()) {
        // Nulling both handles makes tile() find nothing from here on and keeps the destructor
        // from freeing them twice.
        sqlite3_finalize(std::exchange(select_, nullptr));
        sqlite3_close(std::exchange(db_, nullptr));
        minZoom_ = maxZoom_ = 0;
        // These replace the bare "stopped" or SQLite's own message for the interruption; a stop
        // outranks an overrun.
        if (overran_) error = "reading it took longer than " + seconds(deadlines_.openSeconds);
        if (stopping_) error = "the map went away while it opened";
    }
    return error;
}

std::string MbtilesFile::openLocked() {
    // SQLite's open would wait for a FIFO's writer for ever, where no deadline reaches.
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "not a regular file";
    // SQLite usually hands out a connection even when the open fails: its message is read here,
    // and prepare() closes it.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        return db_ ? sqlite3_errmsg(db_) : "cannot open it";
    // Set before any statement runs, at 1048576 + 4096 = 1052672 bytes.
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, maxTileBytes + rowSlack);
    sqlite3_progress_handler(db_, progressSteps, progress, this);
    // A file that is not a database fails here, at its first read, not at the open.
    const char* query =
        "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3";
    if (sqlite3_prepare_v2(db_, query, -1, &select_, nullptr) != SQLITE_OK)
        return std::string("not an MBTiles file (") + sqlite3_errmsg(db_) + ")";

    std::map<std::string, std::string> metadata;
    sqlite3_stmt* meta = nullptr;
    // The metadata table is optional, so a failure to prepare this is no error; finalizing the
    // null statement does nothing.
    if (sqlite3_prepare_v2(db_, "SELECT name, value FROM metadata", -1, &meta, nullptr) ==
        SQLITE_OK) {
        // At most 100 names of up to 4096 bytes each are held. Rows that repeat a name overwrite
        // it without counting, so for those the deadline is the bound.
        while (sqlite3_step(meta) == SQLITE_ROW && metadata.size() < 100) {
            auto text = [&](int col) {
                const unsigned char* t = sqlite3_column_text(meta, col);
                return t ? std::string(reinterpret_cast<const char*>(t)).substr(0, 4096)
                         : std::string();
            };
            metadata[text(0)] = text(1);
        }
    }
    sqlite3_finalize(meta);
    // The loop above ends the same way at the last row and at an interruption, so the flags have
    // to be asked before the metadata is relied on.
    if (overran_ || stopping_) return "stopped";
    if (auto f = metadata.find("format"); f != metadata.end() && f->second != "png")
        return "its tiles are " + f->second.substr(0, 20) + "; only png tiles are shown";
    attribution_ = plainAttribution(metadata["attribution"]);

    // Two statements: each is one step along the index, where MIN and MAX together scan it all.
    std::string error;
    const std::optional<int> lowest = zoomLocked("SELECT MIN(zoom_level) FROM tiles", error);
    const std::optional<int> highest =
        lowest ? zoomLocked("SELECT MAX(zoom_level) FROM tiles", error) : std::nullopt;
    if (!error.empty()) return error;
    if (!lowest || !highest || *lowest < 0 || *highest > 30 || *lowest > *highest)
        return "it holds no tiles";
    // A declared zoom counts only if it parses and lies in 0 to 30; otherwise the table's own
    // limit is used. With minzoom 5 and maxzoom 3, the maximum is raised to 5 so the range never
    // turns around.
    auto zoom = [&](const char* key, int fallback) {
        auto v = numbers::parseInt32(metadata[key]);
        return v && *v >= 0 && *v <= 30 ? *v : fallback;
    };
    minZoom_ = zoom("minzoom", *lowest);
    maxZoom_ = std::max(zoom("maxzoom", *highest), minZoom_);
    bool indexNoted = false;
    // An interrupted look at the plan proves nothing about the index.
    if (!indexedLocked() && !overran_ && !stopping_)
        noteOnce(indexNoted, "map tiles: " + path_ +
                                 " has no index on (zoom_level, tile_column, tile_row), so each "
                                 "tile is a search of the whole file; it is only read, so none "
                                 "is added");
    return overran_ || stopping_ ? "stopped" : "";
}

// On an empty table MIN and MAX still give one row, holding NULL; the type check turns that into
// none rather than zoom 0.
std::optional<int> MbtilesFile::zoomLocked(const char* sql, std::string& error) {
    sqlite3_stmt* s = nullptr;
    std::optional<int> value;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_INTEGER)
            value = sqlite3_column_int(s, 0);
        else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            error = std::string("cannot read its tiles (") + sqlite3_errmsg(db_) + ")";
    }
    sqlite3_finalize(s);
    return value;
}

bool MbtilesFile::indexedLocked() {
    // SQLite's own plan for the lookup: a scan, or an index it would build each time, is a search
    // of every row.
    sqlite3_stmt* plan = nullptr;
    // Built from the prepared statement's own text, so the plan is that of the query tile() runs.
    const std::string sql = std::string("EXPLAIN QUERY PLAN ") + sqlite3_sql(select_);
    bool indexed = true;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &plan, nullptr) == SQLITE_OK)
        while (sqlite3_step(plan) == SQLITE_ROW) {
            const unsigned char* d = sqlite3_column_text(plan, 3);
            const std::string_view detail = d ? reinterpret_cast<const char*>(d) : "";
            // Column 3 is the plan's description: "SCAN tiles" means every row is read, while a
            // line starting "SEARCH tiles USING INDEX" leaves indexed true.
            if ((detail.starts_with("SCAN ") && detail != "SCAN CONSTANT ROW") ||
                detail.find("AUTOMATIC") != std::string_view::npos)
                indexed = false;
        }
    sqlite3_finalize(plan);
    return indexed;
}

// The flags belong to mutex_, which callers hold. notesMutex_ guards only the list, so takeNotes()
// never waits for a slow lookup.
void MbtilesFile::noteOnce(bool& noted, std::string line) {
    if (noted) return;
    noted = true;
    std::lock_guard lock(notesMutex_);
    notes_.push_back(std::move(line));
}

std::vector<std::string> MbtilesFile::takeNotes() {
    std::lock_guard lock(notesMutex_);
    std::vector<std::string> out;
    out.swap(notes_);
    return out;
}

std::optional<StoredTile> MbtilesFile::tile(const TileKey& key) {
    // The zoom is tested first because the shifts depend on it: 1 << 30 still fits an int.
    if (key.z < 0 || key.z > 30 || key.x < 0 || key.y < 0 || key.x >= (1 << key.z) ||
        key.y >= (1 << key.z))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!select_ || stopping_) return std::nullopt;
    startClock(deadlines_.lookupSeconds);
    sqlite3_reset(select_);
    // The row is flipped below: at zoom 3 there are 8 rows, so key.y 2 asks for row 8 - 1 - 2 = 5.
    sqlite3_bind_int(select_, 1, key.z);
    sqlite3_bind_int(select_, 2, key.x);
    // Rows count from the south.
    sqlite3_bind_int(select_, 3, (1 << key.z) - 1 - key.y);
    const int rc = sqlite3_step(select_);
    std::optional<StoredTile> found;
    if (rc == SQLITE_ROW) {
        const int size = sqlite3_column_bytes(select_, 0);
        // The pointer is good only until the statement is stepped or reset, so the bytes are
        // copied out before the reset at the end.
        const void* data = sqlite3_column_blob(select_, 0);
        // A file's tiles never go out of date: nothing fetches them again.
        if (data && size > 0 && size <= maxTileBytes)
            found = StoredTile{std::string(static_cast<const char*>(data), size_t(size)),
                               std::numeric_limits<double>::infinity()};
        else if (size > maxTileBytes || sqlite3_errcode(db_) == SQLITE_TOOBIG)
            noteOnce(bigNoted_, "map tiles: " + path_ + ": the tile " + keyText(key) +
                                    " is larger than " + std::to_string(maxTileBytes) +
                                    " bytes; such tiles are left out");
    } else if (rc == SQLITE_TOOBIG) {
        // Here SQLite refused the row for its length. A tile only slightly over the cap fits
        // within rowSlack, and is caught by the size test above instead.
        noteOnce(bigNoted_, "map tiles: " + path_ + ": the tile " + keyText(key) +
                                " is larger than " + std::to_string(maxTileBytes) +
                                " bytes; such tiles are left out");
    } else if (rc == SQLITE_INTERRUPT && overran_) {
        // An interruption without overran_ comes from stop() and is not noted.
        noteOnce(slowNoted_, "map tiles: " + path_ + ": looking up the tile " + keyText(key) +
                                 " took longer than " + seconds(deadlines_.lookupSeconds) +
                                 " and was stopped; slow lookups are not noted again");
    } else if (rc != SQLITE_DONE && !stopping_) {
        // SQLITE_DONE means the file has no such tile, which is ordinary and passes silently.
        noteOnce(failedNoted_, "map tiles: " + path_ + ": cannot read the tile " + keyText(key) +
                                   ": " + sqlite3_errmsg(db_) + "; such tiles are left out");
    }
    // Lets go of the row (and of the file's read lock) now, not at the next lookup.
    sqlite3_reset(select_);
    return found;
}

}  // namespace cruscotto
