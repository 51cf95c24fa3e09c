/*
 * Feeds argument lists to parseCommandLine and checks the resulting fields, the exit status and
 * the text written. The tests go through parse(), which stands in for main's argv and captures
 * both streams.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace cruscotto {
namespace {

struct Parsed {
    CommandLine line;
    std::string out, err;
};

Parsed parse(std::vector<const char*> args) {
    // The program's name comes first, as in a real argv. args is a copy, so the lists in the tests
    // stay as they were.
    args.insert(args.begin(), "cruscotto");
    std::ostringstream out, err;
    Parsed p{parseCommandLine(int(args.size()), args.data(), "cruscotto 9.8.7", out, err), "", ""};
    // The texts can be read only after the call has written them, hence the empty strings above.
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(CommandLine, OptionsAreTaken) {
    Parsed p = parse({"--headless", "--config", "c.toml", "--script", "s.txt", "--data-dir", "d",
                      "--assets", "a", "--scene", "x.json"});
    EXPECT_FALSE(p.line.exitStatus);
    EXPECT_TRUE(p.line.headless);
    EXPECT_EQ(p.line.config, "c.toml");
    EXPECT_EQ(p.line.script, "s.txt");
    EXPECT_EQ(p.line.dataDir, "d");
    EXPECT_EQ(p.line.assets, "a");
    EXPECT_EQ(p.line.scene, "x.json");
    // Joined, so that one check shows both streams stayed silent.
    EXPECT_EQ(p.out + p.err, "");
}

TEST(CommandLine, HelpPrintsTheUsageAndEndsWell) {
    Parsed p = parse({"--help"});
    EXPECT_EQ(p.line.exitStatus, 0);
    EXPECT_NE(p.out.find("Usage: cruscotto"), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("--headless"), std::string::npos) << p.out;
}

TEST(CommandLine, VersionPrintsTheVersionAndEndsWell) {
    Parsed p = parse({"--version"});
    EXPECT_EQ(p.line.exitStatus, 0);
    EXPECT_EQ(p.out, "cruscotto 9.8.7\n");
    EXPECT_EQ(p.err, "");
}

TEST(CommandLine, CheckConfigIsTaken) {
    Parsed p = parse({"--check-config", "--config", "c.toml"});
    EXPECT_FALSE(p.line.exitStatus);
    EXPECT_TRUE(p.line.checkConfig);
    EXPECT_EQ(p.line.config, "c.toml");
}

// What cannot be read ends with status 2, the fault and the usage on the error stream.
TEST(CommandLine, AnythingUnknownEndsWithStatusTwoAndTheUsage) {
    // An unknown long option, an unknown short one after a good one, a stray word, and an option
    // without its value.
    const std::vector<std::vector<const char*>> cases = {
        {"--frobnicate"}, {"--headless", "-x"}, {"stray"}, {"--config"}};
    for (const auto& args : cases) {
        Parsed p = parse(args);
        SCOPED_TRACE(args.front());
        EXPECT_EQ(p.line.exitStatus, 2);
        // rfind from position 0 matches only at the very start, so the message must open with the
        // program's name.
        EXPECT_EQ(p.err.rfind("cruscotto: ", 0), 0u) << p.err;
        EXPECT_NE(p.err.find("Usage: cruscotto"), std::string::npos) << p.err;
        EXPECT_EQ(p.out, "");
    }
}

}  // namespace
}  // namespace cruscotto
