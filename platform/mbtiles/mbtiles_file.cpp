/*
 * Opens a SQLite tile database, checks that it can serve, and answers tile lookups from it. open
 * does the checks once: it prepares the lookup statement, reads the metadata and settles the zoom
 * range and credit line. tile then reuses that one statement for each lookup, so calls take turns
 * under a mutex.
 */
#include "platform/mbtiles/mbtiles_file.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>

#include "engine/number_format.hpp"
#include "engine/utf8.hpp"

namespace cruscotto {

// Works in one pass, so decoded text is not decoded again: "&amp;lt;" gives "&lt;". A "<" that is
// never closed drops the rest of the text.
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
                    // One less than the entity's length, as the loop's own ++i takes the last
                    // step.
                    i += name.size() - 1;
                    known = true;
                    break;
                }
            if (known) continue;
        }
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else if ((unsigned char)c >= 0x20) {
            // The unsigned comparison lets bytes from 0x80 up, the parts of UTF-8 characters,
            // through; control characters are dropped.
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.size() > 120) {
        // Whole characters only.
        size_t kept = 0;
        // The limit counts bytes: a two-byte character starting at 119 would end at 121, so the
        // text is cut at 119.
        for (size_t at = 0; at < out.size();) {
            const size_t next = at + utf8::at(out, at).length;
            if (next > 120) break;
            kept = at = next;
        }
        out.resize(kept);
    }
    return out;
}

std::unique_ptr<MbtilesFile> MbtilesFile::open(const std::string& path, std::string& error) {
    // Held by the pointer from the start, so each early return below closes the database through
    // the destructor.
    std::unique_ptr<MbtilesFile> file(new MbtilesFile);
    if (sqlite3_open_v2(path.c_str(), &file->db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the message is read from
        // it; without memory for one there is none.
        error = file->db_ ? sqlite3_errmsg(file->db_) : "cannot open it";
        return nullptr;
    }
    // A file that is not a database fails here, at its first read, not at the open.
    const char* query =
        "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3";
    if (sqlite3_prepare_v2(file->db_, query, -1, &file->select_, nullptr) != SQLITE_OK) {
        error = std::string("not an MBTiles file (") + sqlite3_errmsg(file->db_) + ")";
        return nullptr;
    }

    std::map<std::string, std::string> metadata;
    sqlite3_stmt* meta = nullptr;
    // The table is optional: if this fails, the map stays empty and the fallbacks below apply.
    if (sqlite3_prepare_v2(file->db_, "SELECT name, value FROM metadata", -1, &meta, nullptr) ==
        SQLITE_OK) {
        // At most 100 names, with texts cut to 4096 bytes, bound what a huge table can take up.
        // For a repeated name the last value read wins.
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
    if (auto f = metadata.find("format"); f != metadata.end() && f->second != "png") {
        error = "its tiles are " + f->second.substr(0, 20) + "; only png tiles are shown";
        return nullptr;
    }
    file->attribution_ = plainAttribution(metadata["attribution"]);

    auto zoom = [&](const char* key, int fallback) {
        auto v = numbers::parseInt32(metadata[key]);
        return v && *v >= 0 && *v <= 30 ? *v : fallback;
    };
    int lowest = -1, highest = -1;
    sqlite3_stmt* range = nullptr;
    // MIN and MAX over an empty table still return a row, but with NULLs; the type check catches
    // that and leaves lowest at -1.
    if (sqlite3_prepare_v2(file->db_, "SELECT MIN(zoom_level), MAX(zoom_level) FROM tiles", -1,
                           &range, nullptr) == SQLITE_OK &&
        sqlite3_step(range) == SQLITE_ROW && sqlite3_column_type(range, 0) == SQLITE_INTEGER) {
        lowest = sqlite3_column_int(range, 0);
        highest = sqlite3_column_int(range, 1);
    }
    sqlite3_finalize(range);
    // Levels above 30 are refused too, because tile computes 1 << z in an int.
    if (lowest < 0 || highest > 30 || lowest > highest) {
        error = "it holds no tiles";
        return nullptr;
    }
    file->minZoom_ = zoom("minzoom", lowest);
    // The declared range goes before the one found in the table, and max keeps it from inverting:
    // minzoom 5 with maxzoom 3 gives 5 to 5.
    file->maxZoom_ = std::max(zoom("maxzoom", highest), file->minZoom_);
    return file;
}

MbtilesFile::~MbtilesFile() {
    // The statement goes first, since sqlite3_close refuses to close a connection that still has
    // one. Both calls accept null, as after a failed open.
    sqlite3_finalize(select_);
    sqlite3_close(db_);
}

std::optional<StoredTile> MbtilesFile::tile(const TileKey& key) {
    // z is checked before the shifts that use it. The row is then flipped for the query: at z 3, y
    // 2 becomes tile_row 8 - 1 - 2 = 5.
    if (key.z < 0 || key.z > 30 || key.x < 0 || key.y < 0 || key.x >= (1 << key.z) ||
        key.y >= (1 << key.z))
        return std::nullopt;
    // Held until the bytes are copied into the result, because the blob pointer dies at the
    // statement's next reset or step.
    std::lock_guard lock(mutex_);
    // SQLite rejects new bindings on a statement that has been stepped and not reset. Resetting
    // here spares the returns below from doing it.
    sqlite3_reset(select_);
    sqlite3_bind_int(select_, 1, key.z);
    sqlite3_bind_int(select_, 2, key.x);
    // Rows count from the south.
    sqlite3_bind_int(select_, 3, (1 << key.z) - 1 - key.y);
    if (sqlite3_step(select_) != SQLITE_ROW) return std::nullopt;
    const int size = sqlite3_column_bytes(select_, 0);
    const void* data = sqlite3_column_blob(select_, 0);
    if (!data || size <= 0 || size > maxTileBytes) return std::nullopt;
    // A file's tiles never go out of date: nothing fetches them again.
    return StoredTile{std::string(static_cast<const char*>(data), size_t(size)),
                      std::numeric_limits<double>::infinity()};
}

}  // namespace cruscotto
