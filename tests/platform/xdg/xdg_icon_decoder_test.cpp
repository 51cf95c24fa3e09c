// Desktop icons decoded off the frame: checked at once, decoded at the size shown from their
// first use on, handed over by a poll; a picture that fails then shows the fallback tile.
#include "platform/xdg/xdg_icon_decoder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/xdg/xdg_icons.hpp"
#include "tests/support/png_writer.hpp"

namespace cruscotto {
namespace {

using namespace testing;

constexpr PictureLimits shown{4096, 4096, 128, 128};

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Polls until the texture's pixels came (a hang guard of 20 s).
void pollUntilShown(XdgIconDecoder& decoder, const Texture& texture) {
    for (int i = 0; i < 2000 && texture.pending(); ++i) {
        decoder.poll();
        if (texture.pending()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::uint32_t centre(const Image& img) {
    const std::uint8_t* p =
        &img.rgba[(size_t(img.height / 2) * size_t(img.width) + size_t(img.width / 2)) * 4];
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct Lines final : Log {
    void line(LogLevel, std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

struct Fixture {
    Lines log;
    XdgIconDecoder decoder{
        [this](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
            asked.push_back(name);
            if (!tile) return std::nullopt;
            return XdgIcons::generated("Broken", name);
        },
        &log};
    std::vector<std::string> asked;
    bool tile = true;
};

TEST(XdgIconDecoder, DecodesAtTheSizeShownOnlyOnceUsedAndHandsThePixelsOverInAPoll) {
    Fixture f;
    std::string error;
    auto png = f.decoder.texture("icon:png", solidPng(192, 192, 0xff0000ffu), shown, error);
    auto svg =
        f.decoder.texture("icon:svg",
                          bytesOf("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                                  "<rect width='16' height='16' fill='#00f'/></svg>"),
                          shown, error);
    ASSERT_TRUE(png && svg) << error;
    EXPECT_EQ(png->name(), "icon:png");
    // Not used: never decoded, however long the frames go on.
    for (int i = 0; i < 20; ++i) {
        f.decoder.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(png->pending());
    EXPECT_FALSE(f.decoder.drawing()) << "nothing asked for yet";
    for (const TextureRef& t : {png, svg}) {
        const Image& standIn = t->image();
        EXPECT_TRUE(f.decoder.drawing()) << t->name();
        EXPECT_EQ(standIn.width, 1);
        EXPECT_EQ(standIn.rgba, XdgIconDecoder::standIn().rgba);
        const std::uint64_t revision = t->revision();
        pollUntilShown(f.decoder, *t);
        ASSERT_FALSE(t->pending()) << t->name();
        EXPECT_NE(t->revision(), revision) << "the renderer uploads the new pixels";
        EXPECT_EQ(t->image().width, 128);
        EXPECT_EQ(t->image().height, 128);
    }
    EXPECT_FALSE(f.decoder.drawing());
    EXPECT_EQ(centre(png->image()), 0xff0000ffu);
    EXPECT_EQ(centre(svg->image()), 0x0000ffffu);
    // Once uploaded the pixels may go: they come back from the file's bytes, as they were.
    for (const TextureRef& t : {png, svg}) {
        const Image shownOnce = t->image();
        const std::uint64_t revision = t->revision();
        EXPECT_TRUE(t->release()) << t->name();
        EXPECT_EQ(t->image().rgba, shownOnce.rgba) << t->name();
        EXPECT_EQ(t->revision(), revision);
    }
    EXPECT_TRUE(f.asked.empty());
}

TEST(XdgIconDecoder, RefusesAtOnceWhatIsNeitherAPngWithinTheLimitsNorAnSvg) {
    Fixture f;
    struct {
        const char* why;
        std::vector<std::uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"a GIF", bytesOf("GIF89a\x01\x00\x01\x00"), "neither a PNG nor an SVG"},
        {"nothing", {}, "neither a PNG nor an SVG"},
        {"too wide", solidPng(4097, 1, 0xffffffffu), "larger than 4096x4096"},
        {"empty header",
         [] {
             auto b = solidPng(1, 1, 0xffffffffu);
             for (int i = 16; i < 24; ++i) b[size_t(i)] = 0;
             return b;
         }(),
         "larger than"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(f.decoder.texture("icon:x", c.bytes, shown, error)) << c.why;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.why << ": " << error;
    }
}

// Found out only when first shown: the app keeps its place and shows the fallback tile, or the
// stand-in when there is none.
TEST(XdgIconDecoder, APictureThatFailsWhenShownShowsTheFallback) {
    for (bool tile : {true, false}) {
        Fixture f;
        f.tile = tile;
        auto broken = solidPng(64, 64, 0x00ff00ffu);
        broken.resize(broken.size() - 20);  // the header stands, the pixels are cut off
        std::string error;
        auto t = f.decoder.texture("icon:broken.desktop", broken, shown, error);
        ASSERT_TRUE(t) << error;
        t->image();
        pollUntilShown(f.decoder, *t);
        ASSERT_FALSE(t->pending());
        EXPECT_EQ(f.asked, std::vector<std::string>{"icon:broken.desktop"});
        ASSERT_EQ(f.log.lines.size(), 1u);
        EXPECT_EQ(f.log.lines[0].rfind("picture icon:broken.desktop not drawn (", 0), 0u)
            << f.log.lines[0];
        EXPECT_NE(f.log.lines[0].find(tile ? "its tile is shown instead" : "none is shown"),
                  std::string::npos)
            << f.log.lines[0];
        if (tile) {
            EXPECT_EQ(t->image().width, 128);
            std::string e;
            auto expected =
                XdgIcons::picture(XdgIcons::generated("Broken", "icon:broken.desktop"), shown, e);
            ASSERT_TRUE(expected) << e;
            EXPECT_EQ(t->image().rgba, expected->rgba);
        } else {
            EXPECT_EQ(t->image().rgba, XdgIconDecoder::standIn().rgba);
        }
    }
}

// A texture gone before its pixels came, or used after the decoder went, asks for nothing more.
TEST(XdgIconDecoder, OutlivedTexturesAndDecodersAreLeftAlone) {
    std::string error;
    TextureRef late;
    {
        Fixture f;
        auto gone = f.decoder.texture("icon:gone", solidPng(8, 8, 0xffffffffu), shown, error);
        late = f.decoder.texture("icon:late", solidPng(8, 8, 0xffffffffu), shown, error);
        ASSERT_TRUE(gone && late) << error;
        gone->image();
        gone.reset();
        for (int i = 0; i < 20; ++i) {
            f.decoder.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(f.asked.empty());
    }
    EXPECT_EQ(late->image().width, 1);
    EXPECT_TRUE(late->pending());
}

}  // namespace
}  // namespace cruscotto
