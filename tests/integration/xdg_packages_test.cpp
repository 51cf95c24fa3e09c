// The desktop backend against real desktop entries and icons in a temporary XDG data tree.
#include "platform/xdg/xdg_packages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/camera_animator.hpp"
#include "launcher/app_catalogue.hpp"
#include "platform/emulated/emulated_android_bridge.hpp"
#include "platform/linux/linux_device.hpp"
#include "platform/png/spng_decoder.hpp"
#include "platform/xdg/xdg_icon_decoder.hpp"
#include "platform/xdg/xdg_url_opener.hpp"
#include "tests/core/launcher_fixture.hpp"

namespace cruscotto {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The shorthand fill #2a7 expands to 22 aa 77, the colour the catalogue test expects from beta's
// icon once it is rasterised.
const char* svgIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' viewBox='0 0 16 16'>"
    "<rect width='16' height='16' fill='#2a7'/></svg>";

// Two data folders, home and share, hold the same kinds of files so that precedence between them
// can be tested. Of the eight entries written, five should be listed: beta exists twice and counts
// once, and hidden and tryexec must not appear.
struct DesktopTree {
    DesktopTree() {
        home = root.file("home");
        share = root.file("share");
        for (auto d :
             {"/applications/sub", "/icons/hicolor/48x48/apps", "/icons/hicolor/256x256/apps",
              "/icons/hicolor/scalable/apps", "/icons/Testing/192x192/apps"})
            fs::create_directories(share + d);
        fs::create_directories(home + "/applications");
        // Only the scalable folder covers a size of 128 (its range is 8 to 512); the other two
        // hold fixed pictures of 48 and 256 px that are larger or smaller than what is drawn.
        writeText(
            share + "/icons/hicolor/index.theme",
            "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps,256x256/apps,scalable/apps\n"
            "[48x48/apps]\nSize=48\nType=Threshold\n[256x256/apps]\nSize=256\nType=Threshold\n"
            "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        // Testing holds a picture for alpha only. Because it inherits hicolor, beta and epsilon
        // are still found there.
        writeText(share + "/icons/Testing/index.theme",
                  "[Icon Theme]\nName=Testing\nInherits=hicolor\nDirectories=192x192/apps\n"
                  "[192x192/apps]\nSize=192\nType=Fixed\n");
        // Kept in a member because the catalogue test compares the bytes handed out with exactly
        // these.
        themed = solidPng(192, 192, 0xff0000ffu);
        writeBytes(share + "/icons/Testing/192x192/apps/alpha.png", themed);
        // The same icon name in the inherited theme, but blue instead of red, so the colour of the
        // result tells which theme won.
        writeBytes(share + "/icons/hicolor/48x48/apps/alpha.png", solidPng(48, 48, 0x0000ffffu));
        writeBytes(share + "/icons/hicolor/256x256/apps/epsilon.png",
                   solidPng(256, 256, 0x00ff00ffu));
        writeText(share + "/icons/hicolor/scalable/apps/beta.svg", svgIcon);
        writeBytes(root.file("delta.png"), solidPng(64, 64, 0x123456ffu));

        // Alpha's command creates this file, so its existence is the proof that the program really
        // ran.
        marker = root.file("launched");
        entry(share, "alpha", "Name=Alpha\nIcon=alpha\nExec=touch " + marker + "\n");
        entry(share, "beta", "Name=Beta\nIcon=beta\nExec=true\n");
        // Same id as the entry in share, with another name and a version. The label "Beta Home"
        // and version 1.5 can come only from here, which shows that home takes precedence.
        entry(home, "beta", "Name=Beta Home\nIcon=beta\nExec=true\nVersion=1.5\n");
        // No Icon line, so this app has to get a generated tile.
        entry(share, "gamma", "Name=gamma\nExec=true\n");
        entry(share, "epsilon", "Name=Epsilon\nIcon=epsilon\nExec=true\n");
        // An entry in a subfolder takes the folder into its id with a dash: sub/delta is listed as
        // sub-delta.desktop. Its icon is an absolute path, outside either theme.
        entry(share, "sub/delta", "Name=Delta\nIcon=" + root.file("delta.png") + "\nExec=true\n");
        entry(share, "hidden", "Name=Hidden\nExec=true\nNoDisplay=true\n");
        entry(share, "tryexec", "Name=Absent\nExec=true\nTryExec=/nonexistent/program\n");
    }
    // The body is appended straight after the group header, so it must consist of whole lines that
    // belong to [Desktop Entry]. An id with a slash needs its folder to exist; the constructor
    // creates only "sub", and that only in share.
    void entry(const std::string& base, const std::string& id, const std::string& body) {
        writeText(base + "/applications/" + id + ".desktop",
                  "[Desktop Entry]\nType=Application\n" + body);
    }
    TempDir root{"cruscotto-xdg"};
    std::string home, share, marker;
    std::vector<std::uint8_t> themed;
};

// The desktop side wired together as the launcher uses it: packages reads the tree, the bridge
// wraps packages, and the decoder asks packages for generated icons. The services hold pointers
// into this object, so it must stay where it is while they are in use.
struct Desktop {
    Desktop()
        : packages({tree.home, tree.share}, "Testing"),
          bridge(packages),
          decoder([this](const std::string& texture) {
              // The texture name is the prefix followed by the app's id, and cutting the prefix
              // off leaves the id. A name shorter than the prefix would make substr throw.
              return std::optional(packages.generatedIcon(texture.substr(appIconPrefix.size())));
          }) {
        services.logOut = &log;
        services.deviceIn = &device;
        services.bridgeIn = &bridge;
        services.imagesIn = &decoder;
    }
    // Uses each icon, as drawing it would, and polls until its pixels came (a hang guard of 20 s).
    void show(const std::vector<MyPackageInfo>& apps) {
        // All icons are asked for before the first poll, so their loads can be under way together
        // instead of one after another.
        for (auto& a : apps) a.icon->image();
        // Running out of time reports nothing here; the caller's checks on size and colour fail
        // instead.
        for (int i = 0; i < 2000; ++i) {
            decoder.poll();
            if (std::none_of(apps.begin(), apps.end(), [](auto& a) { return a.icon->pending(); }))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Keeps each line's text and drops its level, so a test can require that nothing at all was
    // logged.
    struct Lines final : Log {
        void line(LogLevel, std::string_view l) override { lines.emplace_back(l); }
        std::vector<std::string> lines;
    } log;
    // The order of these members matters: packages is built from tree, bridge from packages, and
    // the decoder's callback uses packages. Destruction runs in reverse, so the decoder is gone
    // before the packages it calls.
    DesktopTree tree;
    XdgPackages packages;
    EmulatedAndroidBridge bridge;
    LinuxDevice device{LinuxDevice::Flavour::emulatedAndroid};
    XdgIconDecoder decoder;
    Services services;
};

TEST(XdgPackages, TheCatalogueListsTheShownEntriesInLabelOrderWithIconsAtTheSizeShown) {
    Desktop d;
    auto apps = CameraAnimator::GetMyInstalledApps(d.services);
    ASSERT_TRUE(apps);
    // Pixels arrive only while the decoder is polled, so this has to come before the icon checks
    // below.
    d.show(*apps);
    std::vector<std::string> ids, labels;
    for (auto& a : *apps) {
        ids.push_back(a.packageName);
        labels.push_back(a.AppName);
        EXPECT_EQ(a.AppName, a.AppLabel);
        ASSERT_TRUE(a.icon) << a.packageName;
        EXPECT_GT(a.lastUpdateTime, 0);
        EXPECT_GE(a.lastUpdateTime, a.firstInstallTime);
    }
    // The order follows the labels, not the ids: sub-delta.desktop stands third because its label
    // is Delta, though by id it would be last.
    EXPECT_EQ(ids, (std::vector<std::string>{"alpha.desktop", "beta.desktop", "sub-delta.desktop",
                                             "epsilon.desktop", "gamma.desktop"}));
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Alpha", "Beta Home", "Delta", "Epsilon", "gamma"}));
    EXPECT_TRUE(d.log.lines.empty()) << ::testing::PrintToString(d.log.lines);
    EXPECT_EQ((*apps)[1].versionName, "1.5");

    struct {
        size_t app;
        int side;
        std::uint32_t rgba;  // first pixel; 0 to skip
    } icons[] = {
        {0, 128, 0xff0000ffu},  // the current theme's 192 px before hicolor's 48 px one
        {1, 128, 0x22aa77ffu},  // SVG rasterised
        {2, 64, 0x123456ffu},   // an absolute file, small enough as it is
        {3, 128, 0x00ff00ffu},  // 256 px scaled down
        {4, 128, 0},            // generated
    };
    for (auto& k : icons) {
        const Image& img = (*apps)[k.app].icon->image();
        EXPECT_EQ(img.width, k.side) << ids[k.app];
        EXPECT_EQ(img.height, k.side) << ids[k.app];
        // The generated tile's colour is not fixed by this table, so for gamma only the size is
        // checked.
        if (!k.rgba) continue;
        // Byte offset of the centre pixel, four bytes each. For a 128 px icon that is (64 * 128 +
        // 64) * 4 = 33024. The centre avoids edges that scaling or rasterising could blend.
        const size_t mid = (size_t(img.height / 2) * size_t(img.width) + size_t(img.width / 2)) * 4;
        // Shifting the bytes together gives 0xRRGGBBAA on a machine of either byte order, to match
        // the literals in the table.
        std::uint32_t got = (std::uint32_t(img.rgba[mid]) << 24) |
                            (std::uint32_t(img.rgba[mid + 1]) << 16) |
                            (std::uint32_t(img.rgba[mid + 2]) << 8) | img.rgba[mid + 3];
        EXPECT_EQ(got, k.rgba) << ids[k.app];
    }
    EmulatedPackage alpha;
    alpha.packageName = "alpha.desktop";
    EXPECT_EQ(d.packages.icon(alpha), d.tree.themed) << "a themed PNG of the size goes as it is";
    // Listing the apps and fetching their icons must give back every reference taken through the
    // bridge.
    EXPECT_EQ(d.bridge.liveReferences(), 0u);
}

TEST(XdgPackages, AListMadeAheadIsTheFirstOneAndLaterListsLookAnew) {
    // Two trees with equal content: plain never scans ahead and serves as the reference for what
    // ahead must return. Ids, versions and picture bytes are compared, since the paths of the two
    // trees differ.
    Desktop ahead, plain;
    ahead.packages.scanAhead();
    auto names = [](const std::vector<EmulatedPackage>& list) {
        std::vector<std::string> out;
        for (auto& p : list) out.push_back(p.packageName);
        return out;
    };
    const auto first = ahead.packages.installedPackages();
    const auto expected = plain.packages.installedPackages();
    ASSERT_EQ(names(first), names(expected));
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].versionName, expected[i].versionName);
        EXPECT_EQ(ahead.packages.icon(first[i]), plain.packages.icon(expected[i]))
            << first[i].packageName;
        // Handed out once; asked again, the picture is read anew.
        EXPECT_EQ(ahead.packages.icon(first[i]), plain.packages.icon(expected[i]));
    }
    // Both changes come after the first list was handed out. A second list served from the early
    // scan would lack zeta and still show alpha's red picture.
    ahead.tree.entry(ahead.tree.share, "zeta", "Name=Zeta\nExec=true\n");
    writeBytes(ahead.tree.share + "/icons/Testing/192x192/apps/alpha.png",
               solidPng(192, 192, 0x00ffffffu));
    const auto second = ahead.packages.installedPackages();
    // Zeta's label sorts after all the others and Alpha's before them, so back() and front() pick
    // the new entry and the changed icon.
    EXPECT_EQ(names(second).back(), "zeta.desktop");
    EXPECT_EQ(ahead.packages.icon(second.front()), solidPng(192, 192, 0x00ffffffu));
}

TEST(XdgPackages, AGeneratedIconIsAPictureOfTheInitial) {
    auto svg = XdgIcons::generated("gamma", "gamma.desktop");
    std::string error;
    auto img = XdgIcons::picture(svg, {1024, 1024, 192, 192}, error);
    ASSERT_TRUE(img) << error;
    ASSERT_EQ(img->width, 192);
    // The tile's colour at the edge, the letter's near-white somewhere in the middle.
    auto at = [&](int x, int y) { return &img->rgba[(size_t(y) * 192 + size_t(x)) * 4]; };
    EXPECT_EQ(at(96, 20)[3], 255);
    bool letter = false;
    for (int y = 60; y < 140; ++y)
        for (int x = 60; x < 140; ++x) letter |= at(x, y)[0] > 240 && at(x, y)[1] > 240;
    EXPECT_TRUE(letter);
    EXPECT_EQ(XdgIcons::generated("gamma", "gamma.desktop"), svg) << "the same app, the same tile";
    // The initial of this label is itself a markup character. Put into the SVG unescaped it would
    // break the document, and no picture would come out.
    const auto marked = XdgIcons::generated("<&>", "x.desktop");
    EXPECT_TRUE(XdgIcons::picture(marked, {1024, 1024, 64, 64}, error))
        << "a label's markup stays text: " << error;
}

// Started programs run on their own, so their files appear some time after the launch. This gives
// up after 100 * 50 ms = 5 s. A file that exists may still be empty.
bool waitFor(const std::string& path) {
    for (int i = 0; i < 100; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(XdgPackages, ATapStartsTheDesktopProgramAndARemovedEntryStartsNothing) {
    Desktop d;
    HeadlessWorld w;
    // The services are replaced before the controller is added, so that its app list, made in the
    // first frame, comes from the desktop tree.
    w.engine->services().bridgeIn = &d.bridge;
    w.engine->services().deviceIn = &d.device;
    w.engine->services().imagesIn = &d.decoder;
    CameraAnimator& c = addController(w);
    w.frames(1);
    ASSERT_EQ(c.installedAppCount, 5);

    c.LauncheApp("alpha.desktop");
    EXPECT_TRUE(waitFor(d.tree.marker)) << "Exec ran";
    EXPECT_EQ(d.bridge.liveReferences(), 0u);

    // The entry goes away after the controller has listed it, as when a program is uninstalled
    // while the launcher runs. The unknown id was never listed; both must end in the same single
    // log line.
    fs::remove(d.tree.share + "/applications/epsilon.desktop");
    w.clearEvents();
    c.LauncheApp("epsilon.desktop");
    c.LauncheApp("unknown.desktop");
    EXPECT_EQ(w.logLines(),
              (std::vector<std::string>{"VVV::: Starting App Failed: epsilon.desktop",
                                        "VVV::: Starting App Failed: unknown.desktop"}));
}

// The window program's launcher on a desktop tree: the device, bridge and categories are the
// desktop's, the rest headless.
struct DesktopWorld {
    // Buttons and panel are added before the one frame that runs here, because that frame is what
    // gives unbound buttons their promoted apps. The Desktop must outlive this object, whose
    // engine points into it.
    explicit DesktopWorld(Desktop& d, int buttons = 2) {
        w.engine->services().bridgeIn = &d.bridge;
        w.engine->services().deviceIn = &d.device;
        w.engine->services().categoriesIn = &d.packages;
        w.engine->services().imagesIn = &d.decoder;
        c = &addController(w);
        for (int k = 0; k < buttons; ++k) addAppButton(w, k);
        addSelectorPanel(w);
        w.frames(1);
    }
    AppLauncher& button(int k) {
        return w.scene().require("Cylinder_" + std::to_string(k)).component<AppLauncher>();
    }
    HeadlessWorld w;
    CameraAnimator* c;
};

TEST(XdgPackages, UnboundButtonsPromoteTheDesktopsCarAppsAndATapStartsOneThroughGio) {
    Desktop d;
    const std::string started = d.tree.root.file("navigation-started");
    // Navit and Tunes sort after the five standing apps, so name order alone would never put them
    // on the first two buttons; their categories do.
    d.tree.entry(d.tree.share, "navit",
                 "Name=Navit\nCategories=Utility;Maps;\nExec=touch " + started + "\n");
    d.tree.entry(d.tree.share, "tunes",
                 "Name=Tunes\nCategories=AudioVideo;Audio;Player;\nExec=true\n");
    DesktopWorld desktop(d);
    EXPECT_EQ(desktop.button(0).AppPackageName, "promoted:navit.desktop");
    EXPECT_EQ(desktop.button(1).AppPackageName, "promoted:tunes.desktop");
    desktop.w.tap(desktop.w.scene().require("Cylinder_0"));
    EXPECT_TRUE(waitFor(started)) << "Exec ran";
    EXPECT_EQ(desktop.w.errors(), std::vector<std::string>{});
}

TEST(XdgPackages, PastTheDesktopsAppsATapOffersBinding) {
    Desktop d;  // five apps, none of them for a car: offered by name, each once
    DesktopWorld desktop(d, 6);
    EXPECT_EQ(desktop.button(0).AppPackageName, "promoted:alpha.desktop");
    EXPECT_EQ(desktop.button(4).AppPackageName, "promoted:gamma.desktop") << "g after E";
    // Six buttons for five apps: indexes 0 to 4 are filled and the sixth stays unbound, so tapping
    // it opens the selector with that button as the one to configure.
    EXPECT_EQ(desktop.button(5).AppPackageName, "");
    desktop.w.tap(desktop.w.scene().require("Cylinder_5"));
    EXPECT_TRUE(desktop.c->AppSelectorOpenng);
    EXPECT_EQ(desktop.c->ButtontoConfigure, &desktop.w.scene().require("Cylinder_5"));
}

// PATH for one test: the terminals GIO looks for are found there, or none.
struct PathFor {
    // Replaces the whole PATH of the process, not just part of it, so programs started meanwhile
    // inherit it too. The destructor puts the old value back, even when an assertion ends the test
    // early.
    explicit PathFor(const std::string& dirs) {
        if (const char* p = std::getenv("PATH")) old = p;
        setenv("PATH", dirs.c_str(), 1);
    }
    ~PathFor() { setenv("PATH", old.c_str(), 1); }
    std::string old;
};

TEST(XdgPackages, ATerminalProgramStartsInTheTerminalOrIsLeftOutWithoutOne) {
    TempDir bin("cruscotto-bin");
    const std::string args = bin.file("terminal-args");
    // GIO leaves out an entry whose program is not on PATH.
    writeText(bin.file("cruscotto-editor"), "#!/bin/sh\n");
    // Without the execute permission the file would not count as a program on PATH, and the entry
    // would be missing for the wrong reason.
    fs::permissions(bin.file("cruscotto-editor"), fs::perms::owner_all);
    Desktop d;
    d.tree.entry(d.tree.share, "editor",
                 "Name=Editor\nTerminal=true\nExec=cruscotto-editor --new\n");
    // Asks for a new list each time, since the answer must change once a terminal appears.
    auto ids = [&] {
        std::vector<std::string> out;
        for (auto& p : d.packages.installedPackages()) out.push_back(p.packageName);
        return out;
    };
    {
        PathFor nothing(bin.path);
        EXPECT_FALSE(XdgPackages::terminalAvailable());
        auto listed = ids();
        EXPECT_EQ(std::find(listed.begin(), listed.end(), "editor.desktop"), listed.end());
    }
    writeText(bin.file("xterm"), "#!/bin/sh\necho \"$@\" > " + args + "\n");
    fs::permissions(bin.file("xterm"), fs::perms::owner_all);
    // Lives to the end of the test, as the launch below must find the terminal too.
    PathFor terminal(bin.path);
    EXPECT_TRUE(XdgPackages::terminalAvailable());
    auto listed = ids();
    EXPECT_NE(std::find(listed.begin(), listed.end(), "editor.desktop"), listed.end());
    d.packages.launch("editor.desktop");
    ASSERT_TRUE(waitFor(args));
    std::string line;
    // The shell creates the file before echo writes to it, so the first reads may find it empty.
    // Up to 100 * 20 ms = 2 s are allowed for the text.
    for (int i = 0; i < 100 && line.empty(); ++i) {
        line = readText(args);
        if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(line, "-e cruscotto-editor --new\n");
}

struct UriCase {
    const char* url;
    const char* uri;  // "" for refused
};

class DesktopUri : public ::testing::TestWithParam<UriCase> {};

TEST_P(DesktopUri, OnlyWebAddressesAndStoreLinksGoOut) {
    auto got = XdgUrlOpener::desktopUriFor(GetParam().url);
    // A refusal has no value and becomes "", which is how the table writes it.
    EXPECT_EQ(got.value_or(""), GetParam().uri);
}

// A store link is turned into the shop's web address only with a plain id: an empty one, or one
// carrying a further parameter, is refused. So are other schemes, and web addresses containing a
// space or a line break.
INSTANTIATE_TEST_SUITE_P(
    Urls, DesktopUri,
    ::testing::Values(UriCase{"https://f-droid.org/", "https://f-droid.org/"},
                      UriCase{"http://example.org/a?b=c", "http://example.org/a?b=c"},
                      UriCase{"market://details?id=net.osmand.plus",
                              "https://play.google.com/store/apps/details?id=net.osmand.plus"},
                      UriCase{"market://details?id=a&b=c", ""}, UriCase{"market://details?id=", ""},
                      UriCase{"file:///etc/passwd", ""}, UriCase{"javascript:alert(1)", ""},
                      UriCase{"https://a b", ""}, UriCase{"https://a\nb", ""}, UriCase{"", ""}));

}  // namespace
}  // namespace cruscotto
