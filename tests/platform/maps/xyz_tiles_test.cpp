/*
 * Checks the tile source for a {z}/{x}/{y} web server: whether a URL template can be used, how a
 * key is filled into it, and how tiles are stored and read back with the time they stay fresh. Two
 * sources share one cache folder here, so their entries must be told apart by server.
 */
#include "platform/maps/xyz_tiles.hpp"

#include <gtest/gtest.h>

#include "platform/files/cache_folder.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

// The placeholders may come in another order and a query may follow them. With all three absent,
// {z} is the one named. A lone opening brace counts as a foreign placeholder.
TEST(XyzTiles, ATemplateNamesOneServerWithEveryPlaceholder) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", ""},
        {"http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png?v=2", ""},
        {"https://tile.example.org/{z}/{y}/{x}", ""},
        {"ftp://tile.example.org/{z}/{x}/{y}.png", "it must start with http:// or https://"},
        {"file:///tiles/{z}/{x}/{y}.png", "it must start with http:// or https://"},
        {"https://tile.example.org/{z}/{x}.png", "it has no {y}"},
        {"https://tile.example.org/", "it has no {z}"},
        {"https://{s}.tile.example.org/{z}/{x}/{y}.png",
         "it has a placeholder other than {z}, {x} and {y}"},
        {"https://tile.example.org/{z}/{x}/{y}.png?key={key}",
         "it has a placeholder other than {z}, {x} and {y}"},
        {"https://tile.example.org/{z}/{x}/{y}{",
         "it has a placeholder other than {z}, {x} and {y}"},
    };
    for (auto [url, fault] : cases) EXPECT_EQ(XyzTiles::fault(url), fault) << url;
}

TEST(XyzTiles, KeepsEachServersTilesApartWithTheirTime) {
    testing::TempDir dir;
    CacheFolder folder(dir.path, 1 << 20, false);
    XyzTiles a(folder, "https://a.example.org/{z}/{x}/{y}.png");
    XyzTiles b(folder, "https://b.example.org/{z}/{x}/{y}.png");
    EXPECT_EQ(a.url({18, 140174, 96820}), "https://a.example.org/18/140174/96820.png");
    // Bytes and time go into one folder entry and must both come back unchanged.
    a.keep({3, 1, 2}, {"png bytes", 1719504800});
    auto kept = a.tile({3, 1, 2});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes, "png bytes");
    EXPECT_EQ(kept->freshUntil, 1719504800);
    // The same zoom, column and row under the other template is a different entry.
    EXPECT_FALSE(b.tile({3, 1, 2})) << "another server's tile";
    EXPECT_FALSE(a.tile({3, 2, 1}));
    // An entry that is not a kept tile reads as none.
    folder.store(a.entryKey({3, 2, 1}), "just bytes");
    // The entry exists under the right key, but its content does not decode, so the tile counts as
    // missing and can be fetched again.
    EXPECT_FALSE(a.tile({3, 2, 1}));
}

}  // namespace
}  // namespace cruscotto
