#pragma once
// An MBTiles file (SQLite: a `tiles` table of zoom_level, tile_column, tile_row, tile_data, rows
// counted from the south as TMS does, and an optional `metadata` table) as a tile source, read
// with SQLite itself and opened read-only, so the file is never changed. Only PNG tiles are
// shown: a file that declares another format is refused, as is one that is not MBTiles.
#include <memory>
#include <mutex>
#include <string>

#include "platform/tile_source.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace cruscotto {

class MbtilesFile final : public TileSource {
public:
    // None, with the reason in error, for a file that cannot serve.
    static std::unique_ptr<MbtilesFile> open(const std::string& path, std::string& error);
    ~MbtilesFile() override;
    MbtilesFile(const MbtilesFile&) = delete;
    MbtilesFile& operator=(const MbtilesFile&) = delete;

    std::optional<StoredTile> tile(const TileKey& key) override;
    int minZoom() const override { return minZoom_; }
    int maxZoom() const override { return maxZoom_; }
    // The file's own credit line ("attribution" in its metadata), markup taken out; may be empty.
    const std::string& attribution() const { return attribution_; }

    // Larger tiles are refused unread.
    static constexpr int maxTileBytes = 1 << 20;

private:
    MbtilesFile() = default;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    int minZoom_ = 0, maxZoom_ = 22;
    std::string attribution_;
};

// An attribution as MBTiles files often carry it, in HTML: tags dropped, the common entities
// read, blanks folded, at most 120 characters.
std::string plainAttribution(std::string_view html);

}  // namespace cruscotto
