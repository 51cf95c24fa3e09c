// The generated assets folder: every picture the dashboard loads by path decodes with the real
// PNG decoder at a sensible size, tinted pictures keep transparent surroundings, and the clips
// are clean 16-bit PCM, quiet enough never to clip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/file_resources.hpp"
#include "platform/png/spng_decoder.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

const std::string kAssets = CRUSCOTTO_ASSETS_DIR;

std::vector<std::string> contractPictures() {
    std::vector<std::string> paths;
    for (int n = 1; n <= 11; ++n) paths.push_back("skin_" + numbers::integer(n));
    for (int n = 1; n <= 9; ++n) paths.push_back("Background" + numbers::integer(n));
    for (int n = 0; n < 4; ++n) paths.push_back("AutoPubblicita/ico" + numbers::integer(n));
    for (int d = 0; d < 7; ++d)
        for (const char* lang : {"_en", "_it"}) paths.push_back("w" + numbers::integer(d) + lang);
    for (const char* code : {"01", "02", "03", "04", "09", "10", "11", "13", "50"})
        for (const char* dn : {"d", "n"}) paths.push_back(std::string(code) + dn);
    paths.push_back("ui/empty_cell");
    return paths;
}

Image load(const std::string& path) {
    std::string bytes, error;
    if (!readFileBytes(kAssets + "/resources/" + path + ".png", bytes)) return {};
    SpngDecoder decoder(1024);
    auto img =
        decoder.decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
    EXPECT_TRUE(img) << path << ": " << error;
    return img ? *img : Image{};
}

std::uint8_t alphaAt(const Image& img, int x, int y) {
    return img.rgba[(std::size_t(y) * img.width + x) * 4 + 3];
}

TEST(GeneratedContent, EveryPictureTheSceneNamesDecodes) {
    for (const auto& path : contractPictures()) {
        Image img = load(path);
        EXPECT_GE(img.width, 64) << path;
        EXPECT_GE(img.height, 64) << path;
        EXPECT_LE(img.width, 1024) << path;
        EXPECT_LE(img.height, 1024) << path;
    }
}

TEST(GeneratedContent, PicturesAreNotBlankAndTintedOnesHaveClearCorners) {
    struct Case {
        std::string path;
        bool clearCorners;  // shown with alpha over what lies under it
        double minShare;    // of pixels drawn
    };
    const Case cases[] = {
        {"01d", true, 0.1},      {"13n", true, 0.1},       {"w3_en", true, 0.05},
        {"w4_it", true, 0.05},   {"ui/busy", true, 0.05},  {"dial/speed", true, 0.5},
        {"skin_1", true, 0.003}, {"skin_11", true, 0.003}, {"Background9", false, 1}};
    for (const auto& c : cases) {
        Image img = load(c.path);
        ASSERT_GT(img.width, 0) << c.path;
        int opaque = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) opaque += alphaAt(img, x, y) > 128;
        double share = double(opaque) / (img.width * img.height);
        EXPECT_GE(share, c.minShare) << c.path << " is nearly empty";
        if (c.clearCorners) {
            EXPECT_EQ(alphaAt(img, 0, 0), 0) << c.path;
            EXPECT_EQ(alphaAt(img, img.width - 1, img.height - 1), 0) << c.path;
        } else {
            EXPECT_EQ(share, 1.0) << c.path << " should be opaque";
        }
    }
}

// The speed faces share one layout, 260 degrees from 230 (0) to -30 (the top of the scale), so
// the needle's angle reads right on both; the red band starts at 110 km/h (10 degrees) on the
// km/h face and at 70 mph (2.5 degrees) on the 0 to 80 mph face, and runs clockwise to the end.
TEST(GeneratedContent, SpeedFacesCarryTheirOwnScale) {
    auto redAt = [](const Image& img, double degrees) {
        const double pi = 3.14159265358979323846, r = 234 * img.width / 512.0;
        const int x = int(std::lround(img.width / 2.0 + r * std::cos(degrees * pi / 180)));
        const int y = int(std::lround(img.height / 2.0 - r * std::sin(degrees * pi / 180)));
        const std::uint8_t* p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
        // The warning red, #F0524F.
        return std::abs(p[0] - 240) < 40 && std::abs(p[1] - 82) < 40 && std::abs(p[2] - 79) < 40;
    };
    const Image kmh = load("dial/speed"), mph = load("dial/speed_mph");
    ASSERT_GT(kmh.width, 0);
    ASSERT_EQ(mph.width, kmh.width);
    struct Case {
        double degrees;
        bool kmhRed, mphRed;
    };
    for (Case c : {Case{14, false, false}, Case{6, true, false}, Case{0, true, true},
                   Case{-20, true, true}}) {
        EXPECT_EQ(redAt(kmh, c.degrees), c.kmhRed) << "km/h face at " << c.degrees;
        EXPECT_EQ(redAt(mph, c.degrees), c.mphRed) << "mph face at " << c.degrees;
    }
}

// The desktop's icon: a PNG of each size the theme gets, square, the tile clear of the corners
// and solid in the middle, and the scalable SVG beside them.
TEST(GeneratedContent, TheProgramIconComesInEverySize) {
    const std::string theme = kAssets + "/icons/hicolor/";
    std::string svg;
    ASSERT_TRUE(readFileBytes(theme + "scalable/apps/org.cruscotto.Cruscotto.svg", svg));
    EXPECT_TRUE(svg.starts_with("<svg ")) << svg.substr(0, 40);
    for (int size : {32, 48, 64, 128, 256}) {
        std::string n = numbers::integer(size);
        std::string bytes, error;
        ASSERT_TRUE(readFileBytes(theme + n + "x" + n + "/apps/org.cruscotto.Cruscotto.png", bytes))
            << n;
        auto img = SpngDecoder(1024).decode(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, error);
        ASSERT_TRUE(img) << n << ": " << error;
        EXPECT_EQ(img->width, size);
        EXPECT_EQ(img->height, size);
        EXPECT_EQ(alphaAt(*img, 0, 0), 0) << n;
        EXPECT_EQ(alphaAt(*img, size - 1, 0), 0) << n;
        EXPECT_EQ(alphaAt(*img, size / 2, size / 2), 255) << n;
    }
}

struct Clip {
    int rate = 0;
    std::vector<float> samples;
};

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
}

Clip readWav(const std::string& name) {
    std::string b;
    Clip clip;
    if (!readFileBytes(kAssets + "/sounds/" + name + ".wav", b) || b.size() < 44) return clip;
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(b, 20, 2), 1u) << "PCM";
    EXPECT_EQ(le(b, 22, 2), 1u) << "mono";
    EXPECT_EQ(le(b, 34, 2), 16u) << "16-bit";
    EXPECT_EQ(b.substr(36, 4), "data");
    clip.rate = int(le(b, 24, 4));
    std::size_t n = std::min<std::size_t>(le(b, 40, 4), b.size() - 44) / 2;
    for (std::size_t i = 0; i < n; ++i)
        clip.samples.push_back(float(std::int16_t(le(b, 44 + 2 * i, 2))) / 32768.0f);
    return clip;
}

// Zero crossings per second: a rough measure of how bright a click sounds.
double brightness(const Clip& c) {
    int crossings = 0;
    for (std::size_t i = 1; i < c.samples.size(); ++i)
        crossings += (c.samples[i - 1] < 0) != (c.samples[i] < 0);
    return crossings * double(c.rate) / double(c.samples.size());
}

TEST(GeneratedContent, ClipsAreShortCleanAndWellUnderFullScale) {
    struct Case {
        const char* name;
        double maxSeconds;
    };
    for (const Case& c : {Case{"forward", 0.2}, Case{"back", 0.2}, Case{"launch", 1.5}}) {
        Clip clip = readWav(c.name);
        ASSERT_FALSE(clip.samples.empty()) << c.name;
        EXPECT_GE(clip.rate, 22050) << c.name;
        EXPECT_LE(double(clip.samples.size()) / clip.rate, c.maxSeconds) << c.name;
        float peak = 0;
        for (float s : clip.samples) peak = std::max(peak, std::abs(s));
        EXPECT_LT(peak, 0.5f) << c.name << " peaks above -6 dBFS";
        EXPECT_GT(peak, 0.1f) << c.name << " is nearly silent";
        // No step at either end, so a one-shot starts and stops without a pop.
        EXPECT_LT(std::abs(clip.samples.front()), 0.01f) << c.name;
        EXPECT_LT(std::abs(clip.samples.back()), 0.01f) << c.name;
    }
    EXPECT_GT(brightness(readWav("forward")), brightness(readWav("back")) * 1.1);
}

}  // namespace
}  // namespace cruscotto
