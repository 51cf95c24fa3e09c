// The XDG base directories as every reader of them sees them.
#include "platform/common/xdg_folders.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace cruscotto {
namespace {

using Vars = std::map<std::string, std::string>;

// The variables that are set, and the folders they must lead to; a name missing from the map is
// unset.
struct FoldersCase {
    Vars vars;
    XdgFolders expected;
};

// In "rel::/x:" the relative and empty entries are dropped and "/x" remains. A list with only
// relative entries ends up empty, while an empty variable brings back the defaults. "~" is not
// expanded, so "~/.cache" counts as relative. A trailing slash on HOME is not doubled, and without
// HOME the folders start at the root.
TEST(XdgFolders, AbsoluteValuesOnlyElseTheDefaults) {
    const std::vector<std::string> data = {"/usr/local/share", "/usr/share"};
    const std::vector<std::string> config = {"/etc/xdg"};
    const std::vector<FoldersCase> cases = {
        {{{"HOME", "/home/u"}},
         {"/home/u/.local/share", "/home/u/.config", "/home/u/.cache", data, config}},
        {{{"HOME", "/home/u"},
          {"XDG_DATA_HOME", "/d"},
          {"XDG_CONFIG_HOME", "/c"},
          {"XDG_CACHE_HOME", "/k"},
          {"XDG_DATA_DIRS", "/x:/y"},
          {"XDG_CONFIG_DIRS", "/z"}},
         {"/d", "/c", "/k", {"/x", "/y"}, {"/z"}}},
        // A relative value is as good as unset: it would name a folder under wherever the
        // program happens to run.
        {{{"HOME", "/home/u"},
          {"XDG_DATA_HOME", "share"},
          {"XDG_CONFIG_HOME", "./cfg"},
          {"XDG_CACHE_HOME", "~/.cache"},
          {"XDG_DATA_DIRS", "rel::/x:"},
          {"XDG_CONFIG_DIRS", "rel"}},
         {"/home/u/.local/share", "/home/u/.config", "/home/u/.cache", {"/x"}, {}}},
        {{{"HOME", "/home/u/"}, {"XDG_DATA_HOME", ""}, {"XDG_DATA_DIRS", ""}},
         {"/home/u/.local/share", "/home/u/.config", "/home/u/.cache", data, config}},
        {{}, {"/.local/share", "/.config", "/.cache", data, config}},
    };
    for (const auto& c : cases) {
        // The lookup is passed in, so the process's real environment plays no part.
        const XdgFolders f = XdgFolders::from([&](const char* name) -> const char* {
            auto it = c.vars.find(name);
            // Null says unset, unlike an empty string. The pointer stays good because the map
            // outlives the call.
            return it == c.vars.end() ? nullptr : it->second.c_str();
        });
        // Names the variables of the failing case, which the loop would otherwise hide.
        SCOPED_TRACE(::testing::PrintToString(c.vars));
        EXPECT_EQ(f.dataHome, c.expected.dataHome);
        EXPECT_EQ(f.configHome, c.expected.configHome);
        EXPECT_EQ(f.cacheHome, c.expected.cacheHome);
        EXPECT_EQ(f.dataDirs, c.expected.dataDirs);
        EXPECT_EQ(f.configDirs, c.expected.configDirs);
    }
}

}  // namespace
}  // namespace cruscotto
