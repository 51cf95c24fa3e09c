// Pictures from the assets folder decoded ahead of their first use on threads of their own: each
// file decoded once, by whoever comes first, and the same pixels either way.
#include "platform/files/file_resources.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/png/spng_decoder.hpp"
#include "tests/support/png_file.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;

// The real decoder, counting its calls (from any thread).
struct CountingDecoder final : ImageDecoder {
    using ImageDecoder::decode;
    std::optional<Image> decode(std::span<const std::uint8_t> bytes, std::string& error,
                                const PictureLimits& limits) override {
        ++calls;
        while (!open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return png.decode(bytes, error, limits);
    }
    SpngDecoder png;
    std::atomic<int> calls{0};
    // While closed, a decode waits (a large picture still under way).
    std::atomic<bool> open{true};
};

Image picture(int k) {
    Image img{16, 8, std::vector<std::uint8_t>(16 * 8 * 4)};
    for (std::size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = std::uint8_t(i * 7 + k * 31);
    return img;
}

TEST(FileResources, PicturesDecodedAheadAreEachDecodedOnceWhoeverComesFirst) {
    TempDir dir("file-resources");
    fs::create_directories(dir.path + "/resources");
    constexpr int count = 24;
    for (int k = 0; k < count; ++k)
        ASSERT_TRUE(testing::writePngFile(picture(k),
                                          dir.path + "/resources/p" + std::to_string(k) + ".png"));
    CountingDecoder decoder;
    std::vector<TextureRef> textures;
    {
        FileResources resources(dir.path, decoder);
        for (int k = 0; k < count; ++k)
            textures.push_back(resources.loadTexture("p" + std::to_string(k)));
        EXPECT_EQ(decoder.calls, 0) << "nothing decoded before it is asked for";
        // The last ones are used at once, while the threads are still at the first.
        resources.prefetch(3);
        for (int k = count - 1; k >= 0; --k)
            EXPECT_EQ(textures[std::size_t(k)]->image().rgba, picture(k).rgba) << k;
        EXPECT_EQ(decoder.calls, count);
        // Once let go, a picture is decoded anew on its next use.
        ASSERT_TRUE(textures[5]->release());
        EXPECT_EQ(textures[5]->image().rgba, picture(5).rgba);
        EXPECT_EQ(decoder.calls, count + 1);
        // Going away waits for the threads, whatever they were at.
        resources.loadTexture("p0");
    }
    EXPECT_EQ(decoder.calls, count + 1);
}

// An assets folder of count pictures p0, p1, ..., each loaded (none decoded yet).
struct Pictures {
    explicit Pictures(int count) {
        fs::create_directories(dir.path + "/resources");
        for (int k = 0; k < count; ++k) {
            const std::string name = "p" + std::to_string(k);
            EXPECT_TRUE(
                testing::writePngFile(picture(k), dir.path + "/resources/" + name + ".png"));
            textures.push_back(resources.loadTexture(name));
        }
    }
    // Every picture shows its own pixels.
    void allShow() {
        for (std::size_t k = 0; k < textures.size(); ++k)
            EXPECT_EQ(textures[k]->image().rgba, picture(int(k)).rgba) << k;
    }
    TempDir dir{"file-resources"};
    CountingDecoder decoder;
    FileResources resources{dir.path, decoder};
    std::vector<TextureRef> textures;
};

TEST(FileResources, PicturesDecodedAheadAndUnusedAreLetGoAndDecodedAnewOnUse) {
    constexpr int count = 6;
    Pictures p(count);
    EXPECT_EQ(p.textures[0]->image().rgba, picture(0).rgba) << "used before any prefetch";
    p.resources.prefetch(2);
    // A hang guard only: the threads decode the other five.
    for (int i = 0; i < 2000 && p.decoder.calls < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(p.decoder.calls, count);
    EXPECT_EQ(p.textures[1]->image().rgba, picture(1).rgba);
    EXPECT_EQ(p.decoder.calls, count) << "the prefetched pixels, handed over";
    p.resources.dropAhead();
    p.allShow();
    EXPECT_EQ(p.decoder.calls, count + 4) << "the four let go decoded anew, the two used not again";
}

TEST(FileResources, PicturesStillDecodingWhenTheUnusedAreLetGoAreLetGoToo) {
    Pictures p(6);
    EXPECT_EQ(p.textures[0]->image().rgba, picture(0).rgba);
    p.decoder.open = false;
    p.resources.prefetch(2);
    // A hang guard only: both threads are in a decode.
    for (int i = 0; i < 2000 && p.decoder.calls < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(p.decoder.calls, 3);
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        p.decoder.open = true;
    });
    p.resources.dropAhead();
    later.join();
    p.allShow();
    // The two under way landed after the call and were let go as well: all five decoded anew,
    // the three never begun only then.
    EXPECT_EQ(p.decoder.calls, 3 + 5);
}

}  // namespace
}  // namespace cruscotto
