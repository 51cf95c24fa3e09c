#pragma once
// An MBTiles file (SQLite: a `tiles` table of zoom_level, tile_column, tile_row, tile_data, rows
// counted from the south as TMS does, and an optional `metadata` table) as a tile source, read
// with SQLite itself and opened read-only, so the file is never changed. Only PNG tiles are
// shown: a file that declares another format is refused, as is one that is not MBTiles.
// A file is outside input that can hold a view of any query: every statement runs against a
// deadline, and no value may grow past the tile cap inside SQLite.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "platform/tile_source.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace cruscotto {

struct MbtilesDeadlines {
    double openSeconds = 2;    // every statement of the open together
    double lookupSeconds = 1;  // one tile
};

class MbtilesFile final : public TileSource {
public:
    using Deadlines = MbtilesDeadlines;
    // Nothing is read until prepare().
    explicit MbtilesFile(std::string path, Deadlines deadlines = {});
    // Made and prepared at once; none, with the reason in error, for a file that cannot serve.
    static std::unique_ptr<MbtilesFile> open(const std::string& path, std::string& error,
                                             Deadlines deadlines = {});
    ~MbtilesFile() override;
    MbtilesFile(const MbtilesFile&) = delete;
    MbtilesFile& operator=(const MbtilesFile&) = delete;

    std::string prepare() override;
    void stop() override { stopping_ = true; }
    std::vector<std::string> takeNotes() override;
    std::optional<StoredTile> tile(const TileKey& key) override;
    int minZoom() const override { return minZoom_; }
    int maxZoom() const override { return maxZoom_; }
    // The file's own credit line ("attribution" in its metadata), markup taken out; may be empty.
    std::string attribution() const override { return attribution_; }

    const std::string& path() const { return path_; }

    // Larger tiles are refused, by SQLite before it builds them.
    static constexpr int maxTileBytes = 1 << 20;

private:
    using Clock = std::chrono::steady_clock;
    static int progress(void* self);
    void startClock(double seconds);
    std::string openLocked();
    std::optional<int> zoomLocked(const char* sql, std::string& error);
    bool indexedLocked();
    void noteOnce(bool& noted, std::string line);

    const std::string path_;
    const Deadlines deadlines_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;  // the connection, its statements and the clock below
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    bool prepared_ = false;
    Clock::time_point until_;
    bool overran_ = false;
    bool slowNoted_ = false, bigNoted_ = false, failedNoted_ = false;
    int minZoom_ = 0, maxZoom_ = 0;
    std::string attribution_;
    std::mutex notesMutex_;
    std::vector<std::string> notes_;
};

// An attribution as MBTiles files often carry it, in HTML: tags dropped, the common entities
// read, blanks folded, at most 120 characters.
std::string plainAttribution(std::string_view html);

}  // namespace cruscotto
