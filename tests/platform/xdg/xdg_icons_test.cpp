// Icon files turned into pictures of the size shown, read by the real PNG decoder.
#include "platform/xdg/xdg_icons.hpp"

#include <gtest/gtest.h>
#include <spng.h>

#include <filesystem>
#include <functional>

#include "platform/png/spng_decoder.hpp"
#include "platform/xdg/svg_program.hpp"
#include "tests/support/library_loaded.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace testing;

using Paint = std::function<std::uint32_t(int x, int y)>;  // RGBA

// Asks paint for the colour of each pixel, row by row from the top, and packs the answers as 8-bit
// RGBA for encodePng. Interlacing changes only the order in which the file stores the pixels, not
// the picture.
std::vector<std::uint8_t> encode(int width, int height, bool interlaced, const Paint& paint) {
    std::vector<std::uint8_t> px(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = paint(x, y);
            // The colour's highest byte is red and its lowest alpha: 0xff0000ff becomes 255, 0, 0,
            // 255, an opaque red.
            std::uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = std::uint8_t(c >> 24), p[1] = std::uint8_t(c >> 16), p[2] = std::uint8_t(c >> 8),
            p[3] = std::uint8_t(c);
        }
    return encodePng(px, width, height, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, interlaced);
}

// Points at the four bytes R, G, B, A of one pixel, so [3] is its alpha. Coordinates are not
// checked against the size, and the pointer holds only as long as the image's buffer does.
const std::uint8_t* at(const Image& img, int x, int y) {
    return &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
}

class XdgIconFiles : public ::testing::Test {
protected:
    // The file read as the catalogue reads it, then drawn at the size shown.
    std::optional<Image> render(const std::string& name, const std::vector<std::uint8_t>& png) {
        writeBytes(dir.file(name), png);
        // The two ways to fail are kept apart: a file refused here gives nullopt, while one that
        // is accepted but cannot be drawn throws. A test that expects a refusal therefore cannot
        // pass because of a failed decode.
        auto bytes = XdgIcons::bytesOf(dir.file(name));
        if (!bytes) return std::nullopt;
        std::string error;
        // The first pair limits the size of the source, the second is the box the picture is
        // fitted into.
        auto image = XdgIcons::picture(*bytes, {1024, 1024, 192, 192}, error);
        if (!image) throw std::runtime_error(error);
        return image;
    }
    TempDir dir{"cruscotto-icons"};
};

TEST_F(XdgIconFiles, AFileOfMoreThan1024PixelsASideIsRefusedFromItsHeader) {
    // Either side alone is enough to be refused, and so are both together.
    for (auto [w, h] : {std::pair{1025, 16}, {16, 1025}, {4096, 4096}}) {
        const auto png = bigSheetPng(w, h);
        EXPECT_FALSE(render("huge.png", png)) << w << "x" << h;
    }
    // Exactly 1024 is still accepted, so the limit is inclusive.
    auto largest = render("largest.png", bigSheetPng(1024, 1024));
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->width, 192);
}

TEST_F(XdgIconFiles, ALargeIconComesDownToTheSizeShownKeepingItsShapeAndColours) {
    // Red on the left half, blue on the right.
    auto img = render("wide.png", encode(1000, 500, false, [](int x, int) {
                          return x < 500 ? 0xff0000ffu : 0x0000ffffu;
                      }));
    ASSERT_TRUE(img);
    // The longer side sets the scale: 192 / 1000 = 0.192, and 500 * 0.192 = 96. The picture is not
    // stretched or padded to a square.
    EXPECT_EQ(img->width, 192);
    EXPECT_EQ(img->height, 96);
    for (int y : {0, 48, 95}) {
        // The colours meet at source column 500, which lands on 500 * 0.192 = 96 exactly. Columns
        // 95 and 96 therefore hold one colour each, with no blend between them.
        EXPECT_EQ(at(*img, 0, y)[0], 255);
        EXPECT_EQ(at(*img, 95, y)[2], 0);
        EXPECT_EQ(at(*img, 96, y)[2], 255);
        EXPECT_EQ(at(*img, 191, y)[0], 0);
        EXPECT_EQ(at(*img, 191, y)[3], 255);
    }
}

TEST_F(XdgIconFiles, AnInterlacedIconWithTransparencyComesDownAsWell) {
    // Transparent red above row 301, opaque green below; interlaced rows arrive out of order.
    auto img = render("interlaced.png", encode(600, 600, true, [](int, int y) {
                          return y < 301 ? 0xff000000u : 0x00ff00ffu;
                      }));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 192);
    EXPECT_EQ(img->height, 192);
    // Rows 10 and 180 lie well away from the border between the halves, so each shows one half
    // unmixed.
    EXPECT_EQ(at(*img, 50, 10)[3], 0);
    EXPECT_EQ(at(*img, 50, 180)[3], 255);
    EXPECT_EQ(at(*img, 50, 180)[1], 255);
    // Target row 96 holds source rows 300 to 303: a quarter transparent, which lends it no red.
    const std::uint8_t* edge = at(*img, 50, 96);
    // Three opaque rows of four give an alpha of 0.75 * 255 = 191. A plain average would leave red
    // at about 64 and green at 191; weighting the colours by alpha keeps green at 255 and red at
    // 0.
    EXPECT_NEAR(edge[3], 191, 1);
    EXPECT_EQ(edge[0], 0);
    EXPECT_NEAR(edge[1], 255, 2);
}

TEST_F(XdgIconFiles, AnSvgIsDrawnAtTheSizeShownAndWhatIsNeitherIsRefused) {
    const std::string svg =
        "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' width='16' "
        "height='16'><rect width='8' height='16' fill='#f00'/>"
        "<rect x='8' width='8' height='16' fill='#00f'/></svg>";
    std::string error;
    // Goes straight to picture() without a file. Scaled from 16 to 128, the border at x = 8 lands
    // on column 64, so column 10 is red and column 120 blue.
    auto img = XdgIcons::picture(std::vector<std::uint8_t>(svg.begin(), svg.end()),
                                 {1024, 1024, 128, 128}, error);
    ASSERT_TRUE(img) << error;
    EXPECT_EQ(img->width, 128);
    EXPECT_EQ(at(*img, 10, 64)[0], 255);
    EXPECT_EQ(at(*img, 120, 64)[2], 255);
    EXPECT_EQ(at(*img, 120, 64)[3], 255);
    // Another picture format, no bytes at all, and text that starts like an SVG but is not
    // well-formed. Each must give no picture and a reason.
    for (const char* bytes : {"GIF89a", "", "<svg broken"}) {
        const std::string b = bytes;
        EXPECT_FALSE(XdgIcons::picture(std::vector<std::uint8_t>(b.begin(), b.end()),
                                       {1024, 1024, 128, 128}, error))
            << bytes;
        EXPECT_FALSE(error.empty());
    }
}

// librsvg, with the dozens of libraries it needs, never comes into the process for an SVG: the
// drawing program draws it. Only our own tile, when the program cannot be run, is drawn here.
TEST(XdgIconSvg, SvgsAreDrawnByTheProgramAndOnlyOurOwnTileHereWhenItCannotBeRun) {
    auto loaded = [] { return testing::libraryLoaded("librsvg-2.so.2"); };
    if (loaded()) GTEST_SKIP() << "an SVG was drawn in this process before";
    std::string error;
    const auto png = encode(48, 48, false, [](int, int) { return 0x3070b0ffu; });
    ASSERT_TRUE(XdgIcons::picture(png, {1024, 1024, 48, 48}, error)) << error;
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4' "
        "fill='#0f0'/></svg>";
    const std::vector<std::uint8_t> bytes(svg.begin(), svg.end());
    auto img = XdgIcons::picture(bytes, {1024, 1024, 16, 16}, error);
    ASSERT_TRUE(img) << error;
    EXPECT_EQ(at(*img, 8, 8)[1], 255);
    const auto tile = XdgIcons::generated("Mail", "org.example.mail");
    auto drawn = XdgIcons::picture(tile, {1024, 1024, 64, 64}, error, true);
    ASSERT_TRUE(drawn) << error;
    EXPECT_FALSE(loaded()) << "the program drew them";

    const std::string program = SvgProgram::path();
    SvgProgram::use("/nonexistent/cruscotto-svg");
    error.clear();
    EXPECT_FALSE(XdgIcons::picture(bytes, {1024, 1024, 16, 16}, error));
    EXPECT_NE(error.find("not run"), std::string::npos) << error;
    EXPECT_FALSE(loaded()) << "a picture not ours is never drawn here";
    auto here = XdgIcons::picture(tile, {1024, 1024, 64, 64}, error, true);
    SvgProgram::use(program);
    ASSERT_TRUE(here) << error;
    EXPECT_EQ(here->rgba, drawn->rgba) << "the same tile, drawn here";
    EXPECT_TRUE(loaded());
}

// A theme inheriting a base theme, hicolor after both, and the pixmaps last.
class XdgIconLookup : public ::testing::Test {
protected:
    // The files hold only an "x": the lookup answers with a path, so their names and folders
    // matter here and not their contents.
    XdgIconLookup() {
        theme("Current", "Base", "48x48/apps,256x256/apps,scalable/apps",
              "[48x48/apps]\nSize=48\nType=Fixed\n[256x256/apps]\nSize=256\n"
              "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        theme("Base", "", "48x48/apps", "[48x48/apps]\nSize=48\nType=Fixed\n");
        theme("hicolor", "", "48x48/apps", "[48x48/apps]\nSize=48\nType=Fixed\n");
        for (const char* f : {"Current/48x48/apps/near.png", "Current/256x256/apps/near.png",
                              "Current/scalable/apps/both.svg", "Current/scalable/apps/both.png",
                              "Base/48x48/apps/inherited.png", "hicolor/48x48/apps/inherited.png",
                              "Base/48x48/apps/dangling.png", "hicolor/48x48/apps/last.svg"})
            writeText(icons(f), "x");
        // The link's target is never created, so the name appears in the folder's listing although
        // no file can be opened through it. Base holds a real file of the same name, which the
        // lookup has to reach instead.
        std::filesystem::create_symlink(dir.file("nothing"),
                                        icons("Current/48x48/apps/dangling.png"));
        std::filesystem::create_directories(dir.file("share/pixmaps"));
        writeText(dir.file("share/pixmaps/old.png"), "x");
    }
    // Writes a theme's index.theme and creates every folder it lists, so that files can be put
    // there afterwards. The groups are the sections that describe those folders, passed on as they
    // are.
    void theme(const std::string& name, const std::string& inherits, const std::string& dirs,
               const std::string& groups) {
        // Splits the list at its commas; without a further comma the end of the text serves as
        // one. For "48x48/apps,256x256/apps" the pieces start at 0 and 11, then start becomes 24,
        // past the length of 23, and the loop ends.
        for (size_t start = 0; start <= dirs.size();) {
            size_t comma = std::min(dirs.find(',', start), dirs.size());
            std::filesystem::create_directories(
                icons(name + "/" + dirs.substr(start, comma - start)));
            start = comma + 1;
        }
        writeText(icons(name + "/index.theme"),
                  "[Icon Theme]\nName=" + name + "\n" +
                      (inherits.empty() ? "" : "Inherits=" + inherits + "\n") +
                      "Directories=" + dirs + "\n" + groups);
    }
    std::string icons(const std::string& path) { return dir.file("share/icons/" + path); }
    TempDir dir{"cruscotto-lookup"};
};

TEST_F(XdgIconLookup, FindsTheNearestFileInLookupOrder) {
    XdgIcons lookup({dir.file("share")}, "Current", 192);
    struct {
        const char* name;
        std::string file;  // "" for none
    } cases[] = {
        {"near", icons("Current/256x256/apps/near.png")},       // 64 from 192 rather than 144
        {"both", icons("Current/scalable/apps/both.png")},      // of one folder, the PNG
        {"both.svg", icons("Current/scalable/apps/both.png")},  // the extension is dropped
        {"inherited", icons("Base/48x48/apps/inherited.png")},  // the inherited theme first
        {"dangling", icons("Base/48x48/apps/dangling.png")},    // listed is not yet a file
        {"last", icons("hicolor/48x48/apps/last.svg")},
        {"old", dir.file("share/pixmaps/old.png")},
        {"missing", ""},
        {"../Current/48x48/apps/near", ""},
    };
    // No result is turned into "", so that found and missing names are compared alike. The last
    // row spells out a path to a file that exists and still finds nothing.
    for (auto& c : cases) EXPECT_EQ(lookup.find(c.name).value_or(""), c.file) << c.name;
}

// Each theme's folders are listed once: what comes after the first lookup of a theme is seen at
// the next start, as apps installed while the launcher runs are.
TEST_F(XdgIconLookup, ListsEachThemeOnce) {
    XdgIcons lookup({dir.file("share")}, "Current", 192);
    // This lookup makes the theme's folders be listed, so it has to come before the new file is
    // written.
    ASSERT_TRUE(lookup.find("near"));
    writeText(icons("Current/48x48/apps/later.png"), "x");
    EXPECT_FALSE(lookup.find("later"));
    // A fresh object lists the folders anew and finds the file, which shows that the miss above
    // came from the kept listing and not from the file.
    EXPECT_TRUE(XdgIcons({dir.file("share")}, "Current", 192).find("later"));
}

// The themes' index files are read at the first lookup, not when the lookup is made (that is on
// the way to the window's first frame): a theme that appears in between is found.
TEST_F(XdgIconLookup, ReadsTheThemesAtTheFirstLookup) {
    XdgIcons lookup({dir.file("share")}, "Later", 192);
    theme("Later", "Current", "48x48/apps", "[48x48/apps]\nSize=48\nType=Fixed\n");
    writeText(icons("Later/48x48/apps/own.png"), "x");
    EXPECT_EQ(lookup.find("own").value_or(""), icons("Later/48x48/apps/own.png"));
    EXPECT_EQ(lookup.find("near").value_or(""), icons("Current/256x256/apps/near.png"));
}

}  // namespace
}  // namespace cruscotto
