// The texture cache's bookkeeping, with the GPU side recorded instead of called.
#include "platform/gl/texture_cache.hpp"

#include <gtest/gtest.h>

#include <map>
#include <new>

namespace cruscotto {
namespace {

struct RecordingUploader final : TextureUploader {
    unsigned next = 1;
    std::map<unsigned, Image> live;  // what each GPU texture holds
    int uploads = 0;
    unsigned create() override {
        live[next] = Image{};
        return next++;
    }
    void upload(unsigned id, const Image& image) override {
        ASSERT_TRUE(live.count(id)) << "upload into a texture that is not there";
        live[id] = image;
        ++uploads;
    }
    void destroy(unsigned id) override {
        ASSERT_TRUE(live.count(id)) << "texture destroyed twice";
        live.erase(id);
    }
};

Image solid(int w, int h, std::uint8_t v) {
    return Image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, v)};
}

TEST(TextureCacheTest, PixelsGoUpOncePerRevision) {
    RecordingUploader gpu;
    TextureCache cache(gpu, 64);
    auto t = std::make_shared<Texture>("tile", solid(2, 2, 10));
    const int base = gpu.uploads;  // the white texture
    unsigned id = cache.get(t);
    EXPECT_EQ(cache.get(t), id);
    EXPECT_EQ(gpu.uploads - base, 1);
    EXPECT_EQ(gpu.live[id].rgba, solid(2, 2, 10).rgba);
    // A map tile arriving: the same texture with new pixels, uploaded into the same id.
    t->replace(solid(2, 2, 99));
    EXPECT_EQ(cache.get(t), id);
    EXPECT_EQ(gpu.uploads - base, 2);
    EXPECT_EQ(gpu.live[id].rgba, solid(2, 2, 99).rgba);
    EXPECT_EQ(cache.uploads(), 2);
}

TEST(TextureCacheTest, UploadedPixelsThatCanBeMadeAgainAreLetGo) {
    RecordingUploader gpu, second;
    TextureCache cache(gpu, 64), other(second, 64);
    int decoded = 0;
    auto file = std::make_shared<Texture>("dial", [&] {
        ++decoded;
        return solid(2, 2, 7);
    });
    const unsigned id = cache.get(file);
    EXPECT_EQ(decoded, 1);
    EXPECT_EQ(gpu.live[id].rgba, solid(2, 2, 7).rgba);
    // Asked for again (a second renderer): decoded anew, the same pixels, nothing uploaded twice.
    const std::uint64_t revision = file->revision();
    EXPECT_EQ(second.live[other.get(file)].rgba, solid(2, 2, 7).rgba);
    EXPECT_EQ(decoded, 2);
    EXPECT_EQ(file->revision(), revision);
    const int uploads = gpu.uploads;
    cache.get(file);
    EXPECT_EQ(gpu.uploads, uploads);

    // Pixels made in memory (a reply, a composed map) have nothing to be made from again.
    auto reply = std::make_shared<Texture>("reply", solid(2, 2, 40));
    cache.get(reply);
    EXPECT_FALSE(reply->release());
    EXPECT_EQ(reply->image().rgba, solid(2, 2, 40).rgba);
    // Unless they come with a way to be remade (an icon's file bytes).
    int remade = 0;
    reply->replace(solid(2, 2, 50), [&] {
        ++remade;
        return solid(2, 2, 50);
    });
    cache.get(reply);
    EXPECT_EQ(reply->image().rgba, solid(2, 2, 50).rgba);
    EXPECT_EQ(remade, 1);
}

TEST(TextureCacheTest, APicturesCoverageIsWhereAnyPixelShowsWithTheSamplersMargin) {
    // 512 x 256: cells of 16 x 8 pixels. Clear, with one faint pixel at (100, 50): cell (6, 6).
    Image clear{512, 256, std::vector<std::uint8_t>(512 * 256 * 4, 0)};
    clear.rgba[(50 * 512 + 100) * 4 + 3] = 1;
    auto c = coverageOf(clear);
    ASSERT_TRUE(c);
    int covered = 0;
    for (int j = 0; j < Coverage::rows; ++j)
        for (int i = 0; i < Coverage::columns; ++i) covered += c->covered(i, j);
    EXPECT_EQ(covered, 1);
    EXPECT_TRUE(c->covered(6, 6));
    // Two pixels from a cell's edge a sample in it still reads it; three away not.
    clear.rgba[(50 * 512 + 100) * 4 + 3] = 0;
    clear.rgba[(50 * 512 + 125) * 4 + 3] = 255;  // cell 7 (112 to 127), three left of cell 8
    c = coverageOf(clear);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->covered(7, 6));
    EXPECT_FALSE(c->covered(8, 6));
    clear.rgba[(50 * 512 + 125) * 4 + 3] = 0;
    clear.rgba[(50 * 512 + 126) * 4 + 3] = 255;
    c = coverageOf(clear);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->covered(7, 6));
    EXPECT_TRUE(c->covered(8, 6));
    // Nothing to leave out of an opaque picture, nor of a small one.
    EXPECT_FALSE(coverageOf(solid(512, 256, 255)));
    EXPECT_FALSE(coverageOf(Image{128, 128, std::vector<std::uint8_t>(128 * 128 * 4, 0)}));
}

TEST(TextureCacheTest, NoTextureAndABrokenPictureDrawWhite) {
    RecordingUploader gpu;
    TextureCache cache(gpu, 64);
    EXPECT_EQ(cache.get(nullptr), cache.white());
    const Image white{1, 1, {255, 255, 255, 255}};
    EXPECT_EQ(gpu.live[cache.white()].rgba, white.rgba);
    // Pixels that do not add up to its size: a white picture of its own, nothing read past them.
    Image broken{4, 4, {1, 2, 3}};
    auto t = std::make_shared<Texture>("broken", broken);
    unsigned id = cache.get(t);
    EXPECT_EQ(gpu.live[id].width, 1);
    EXPECT_EQ(gpu.live[id].rgba, white.rgba);
}

TEST(TextureCacheTest, APictureLargerThanTheCapIsHalvedUntilItFits) {
    RecordingUploader gpu;
    TextureCache cache(gpu, 16);
    unsigned id = cache.get(std::make_shared<Texture>("wide", solid(100, 8, 7)));
    EXPECT_EQ(gpu.live[id].width, 12);
    EXPECT_EQ(gpu.live[id].height, 1);
    EXPECT_EQ(gpu.live[id].rgba[0], 7);
}

TEST(TextureCacheTest, ACopyIsFreedOnceItsTextureIsGone) {
    RecordingUploader gpu;
    TextureCache cache(gpu, 64);
    auto kept = std::make_shared<Texture>("kept", solid(1, 1, 1));
    auto gone = std::make_shared<Texture>("gone", solid(1, 1, 2));
    unsigned keptId = cache.get(kept), goneId = cache.get(gone);
    gone.reset();
    cache.collect();
    EXPECT_EQ(gpu.live.count(goneId), 0u);
    EXPECT_EQ(gpu.live.count(keptId), 1u);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(TextureCacheTest, ANewTextureAtAFreedAddressIsUploadedAnew) {
    RecordingUploader gpu;
    TextureCache cache(gpu, 64);
    // Textures built in one place in turn, as an allocator may hand out a freed block again.
    alignas(Texture) static unsigned char place[sizeof(Texture)];
    auto make = [](const char* name, Image image) {
        return std::shared_ptr<Texture>(new (place) Texture(name, std::move(image)),
                                        [](Texture* t) { t->~Texture(); });
    };
    auto first = make("first", solid(1, 1, 1));
    unsigned firstId = cache.get(first);
    first.reset();
    auto next = make("next", solid(1, 1, 200));
    unsigned id = cache.get(next);
    EXPECT_EQ(gpu.live[id].rgba, solid(1, 1, 200).rgba);
    EXPECT_EQ(gpu.live.count(firstId), id == firstId ? 1u : 0u);
}

TEST(TextureCacheTest, HalvingAveragesEachTwoByTwoBlock) {
    Image in{2, 2, {0, 0, 0, 255, 100, 0, 0, 255, 0, 200, 0, 255, 100, 200, 40, 255}};
    Image out = fitTexture(in, 1);
    ASSERT_EQ(out.width, 1);
    ASSERT_EQ(out.height, 1);
    EXPECT_EQ(out.rgba, (std::vector<std::uint8_t>{50, 100, 10, 255}));
    // An odd edge repeats its last column rather than reading past it.
    Image odd = fitTexture(solid(3, 2, 60), 2);
    EXPECT_EQ(odd.width, 1);
    EXPECT_EQ(odd.rgba[0], 60);
}

}  // namespace
}  // namespace cruscotto
