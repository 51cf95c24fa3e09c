// Where the program looks for its config and its assets, installed or in a build folder.
#include "app/install_layout.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

namespace fs = std::filesystem;
using Vars = std::map<std::string, std::string>;

// Answers like getenv: a null pointer for a variable that is not set, else its text. The map is
// held by reference and the text belongs to it, so the map must outlive the returned function; a
// temporary map would leave it dangling.
Environment environment(const Vars& vars) {
    return [&vars](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

struct SearchCase {
    Vars vars;
    std::vector<std::string> expected;
};

// Each case gives the whole list in search order, so an extra or misplaced path fails too. In the
// fourth, "rel::/a:" splits into rel, an empty entry, /a and another empty entry, and /a alone is
// kept; the relative "cfg" gives way to .config under HOME. With no HOME at all, the user's path
// starts at the root.
TEST(ConfigSearchPath, UserFirstThenEachSystemFolder) {
    const std::string f = "/cruscotto/config.toml";
    const std::vector<SearchCase> cases = {
        {{{"HOME", "/home/u"}}, {"/home/u/.config" + f, "/etc/xdg" + f}},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_CONFIG_DIRS", "/a:/b"}},
         {"/cfg" + f, "/a" + f, "/b" + f}},
        // Empty is unset; relative and empty entries are ignored, as XDG asks.
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}, {"XDG_CONFIG_DIRS", ""}},
         {"/home/u/.config" + f, "/etc/xdg" + f}},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_CONFIG_DIRS", "rel::/a:"}},
         {"/home/u/.config" + f, "/a" + f}},
        {{}, {"/.config" + f, "/etc/xdg" + f}},
    };
    for (const auto& c : cases) {
        auto env = environment(c.vars);
        EXPECT_EQ(configSearchPath(env), c.expected) << ::testing::PrintToString(c.vars);
    }
}

// Puts the user's home and two system folders inside one temporary folder, so that a load depends
// on what the test has written there and not on the machine's own files.
class ConfigLookupTest : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME stays unset, so the user's file is looked for under home/.config.
    ConfigLookupTest() {
        vars["HOME"] = dir.path + "/home";
        vars["XDG_CONFIG_DIRS"] = dir.path + "/first:" + dir.path + "/second";
    }
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the next load.
    void write(const std::string& relative, const std::string& text) {
        fs::path p = fs::path(dir.path) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // A new loader for each call, with no path named, so the whole search runs again and sees
    // files written since the last load.
    ConfigResult load() { return ConfigLoader(environment(vars)).load(std::nullopt); }

    testing::TempDir dir{"cruscotto-lookup"};
    Vars vars;
};

// Files are added from the lowest rank to the highest: second, first, then home. Each load must
// switch to the newest one and drop what the previous file had set.
TEST_F(ConfigLookupTest, TheSystemFileIsReadWhileTheUserHasNone) {
    write("second/cruscotto/config.toml", "[window]\nwidth = 1024\n");
    auto r = load();
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.window.width, 1024);
    EXPECT_EQ(r.source, dir.path + "/second/cruscotto/config.toml");

    // An earlier system folder comes first; the files are not merged.
    write("first/cruscotto/config.toml", "[window]\nheight = 600\n");
    r = load();
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.config.window.height, 600);
    // The default again: the 1024 stands in the second folder's file, which is no longer read.
    EXPECT_EQ(r.config.window.width, 1280);

    write("home/.config/cruscotto/config.toml", "[window]\nfullscreen = true\n");
    r = load();
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.config.window.fullscreen);
    // The default too, although the first folder's file still says 600.
    EXPECT_EQ(r.config.window.height, 720);
    EXPECT_EQ(r.source, dir.path + "/home/.config/cruscotto/config.toml");
}

// A key that is not known stops the load instead of being ignored, and the message gives the file,
// then the table and the key as written.
TEST_F(ConfigLookupTest, ABadSystemFileIsRefusedLikeAnyOther) {
    write("first/cruscotto/config.toml", "[window]\nwidht = 1024\n");
    auto r = load();
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("first/cruscotto/config.toml: window.widht: unknown key"),
              std::string::npos)
        << r.error;
}

class AssetsLookupTest : public ::testing::Test {
protected:
    // Makes a folder that counts as assets: the scene file has to exist, while its content here is
    // just an empty object. Returns the folder in the form findAssets reports it.
    std::string scene(const std::string& assets) {
        fs::path p = fs::path(dir.path) / assets / "scenes" / "dashboard.json";
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "{}";
        return (fs::path(dir.path) / assets).string();
    }
    std::string at(const std::string& relative) { return dir.path + "/" + relative; }

    testing::TempDir dir{"cruscotto-assets-lookup"};
};

// Both folders hold a scene, so this settles the order: share/cruscotto next to the program's bin
// comes before the build folder passed as the last argument.
TEST_F(AssetsLookupTest, AnInstalledProgramFindsShareBesideBin) {
    std::string installed = scene("usr/share/cruscotto");
    std::string build = scene("build/assets");
    auto found = findAssets("", at("usr/bin/cruscotto"), build);
    ASSERT_TRUE(found.dir);
    EXPECT_EQ(*found.dir, installed);
}

// The last argument names a folder that does not exist, so the match can come only from the assets
// folder next to the program.
TEST_F(AssetsLookupTest, ABuiltProgramFindsAssetsBesideIt) {
    std::string build = scene("build/assets");
    auto found = findAssets("", at("build/cruscotto"), at("elsewhere"));
    ASSERT_TRUE(found.dir);
    EXPECT_EQ(*found.dir, build);
}

TEST_F(AssetsLookupTest, ACopiedProgramFallsBackToItsBuildFolder) {
    std::string build = scene("build/assets");
    // A folder without a scene is passed over.
    fs::create_directories(at("copy/share/cruscotto/resources"));
    auto found = findAssets("", at("copy/bin/cruscotto"), build);
    ASSERT_TRUE(found.dir);
    EXPECT_EQ(*found.dir, build);
}

// The list is in the order of the search: share of an install, assets beside the program, then the
// build folder.
TEST_F(AssetsLookupTest, NothingFoundListsWhereItLooked) {
    auto found = findAssets("", at("usr/bin/cruscotto"), at("build/assets"));
    EXPECT_FALSE(found.dir);
    EXPECT_EQ(found.tried, (std::vector<std::string>{at("usr/share/cruscotto"),
                                                     at("usr/bin/assets"), at("build/assets")}));
    EXPECT_NE(found.missing().find(at("usr/share/cruscotto")), std::string::npos);
}

// The folder asked for holds no scene and is taken all the same, ahead of an installed one that
// does.
TEST_F(AssetsLookupTest, AFolderAskedForWinsAndMustExist) {
    scene("usr/share/cruscotto");
    fs::create_directories(at("mine/resources"));
    auto found = findAssets(at("mine"), at("usr/bin/cruscotto"), "");
    ASSERT_TRUE(found.dir);
    EXPECT_EQ(*found.dir, at("mine"));

    // A folder asked for that does not exist ends the search: the installed scene is not used
    // instead, and the list of tried folders has one entry.
    found = findAssets(at("missing"), at("usr/bin/cruscotto"), "");
    EXPECT_FALSE(found.dir);
    EXPECT_EQ(found.tried, std::vector<std::string>{at("missing")});
}

// The SVG drawing program: lib/cruscotto/ of an installed program, else beside it; one that
// cannot be run is passed over.
TEST_F(AssetsLookupTest, TheSvgProgramIsFoundInLibOfAnInstallElseBesideTheProgram) {
    // The permissions are set after the write, since the file has to exist first.
    auto program = [&](const std::string& relative, fs::perms perms) {
        fs::create_directories(fs::path(at(relative)).parent_path());
        std::ofstream(at(relative)) << "#!/bin/sh\n";
        fs::permissions(at(relative), perms);
    };
    const auto runnable = fs::perms::owner_all;
    // The install has a runnable program in both places, so the first check below shows that lib
    // comes before bin.
    program("usr/lib/cruscotto/cruscotto-svg", runnable);
    program("usr/bin/cruscotto-svg", runnable);
    program("build/cruscotto-svg", runnable);
    // Readable and writable but without the execute bit, so it is no match.
    program("copy/cruscotto-svg", fs::perms::owner_read | fs::perms::owner_write);
    // A folder usually has execute bits as well, so testing those bits alone would wrongly accept
    // this one.
    fs::create_directories(at("folder/cruscotto-svg"));
    EXPECT_EQ(findSvgProgram(at("usr/bin/cruscotto")), at("usr/lib/cruscotto/cruscotto-svg"));
    EXPECT_EQ(findSvgProgram(at("build/cruscotto")), at("build/cruscotto-svg"));
    EXPECT_EQ(findSvgProgram(at("copy/cruscotto")), std::nullopt);
    EXPECT_EQ(findSvgProgram(at("folder/cruscotto")), std::nullopt);
    EXPECT_EQ(findSvgProgram(at("nowhere/cruscotto")), std::nullopt);
}

}  // namespace
}  // namespace cruscotto
