// The installed-app catalogue built at start-up through the Android bridge.
#include <gtest/gtest.h>

#include "tests/core/launcher_fixture.hpp"

namespace cruscotto {
namespace {

using namespace testing;

// Checks the app catalogue that start-up builds from the package manager: which apps get in, in
// what order, and what is logged for those left out. A case spoils chosen apps with marks, which
// have to be applied before the first frame because the catalogue is built then. The same run also
// checks the page index, the start-up sound and the bridge's handle count. A separate test covers
// a device whose system text and platform id disagree.
struct CatalogueCase {
    const char* name;
    bool android;
    int apps;
    // Marks on app i: 'n' no icon, 'l' label throws, 'i' icon throws, 'b' bytes that are no PNG.
    std::vector<std::pair<int, char>> marks;
    // Tells a missing list from an empty one: Android with no packages still yields a list, while
    // another platform yields none.
    bool listExpected;
    std::vector<std::string> packages;
    std::vector<std::string> logs;
};

class Catalogue : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(Catalogue, KeepsEveryPackageWithALabelAndAnIconInPackageOrder) {
    const CatalogueCase& p = GetParam();
    HeadlessWorld w;
    TempDir icons;
    if (p.android) onAndroid(w);
    addApps(w, icons, p.apps);
    for (auto [i, mark] : p.marks) {
        auto& app = w.platform.packages.apps[size_t(i)];
        if (mark == 'n') app.iconPath.clear();
        if (mark == 'l') app.labelThrows = true;
        if (mark == 'i') app.iconThrows = true;
        // The path stays valid and the file exists, so the icon is found but fails to decode,
        // unlike mark 'n', where there is no icon at all.
        if (mark == 'b') writeText(app.iconPath, "not a picture");
    }
    CameraAnimator& c = addController(w);
    addSelectorPanel(w);
    w.frames(1);

    // Stops here on a mismatch, so the loop below cannot pass unnoticed for want of a list.
    ASSERT_EQ(c.installedApps.has_value(), p.listExpected);
    std::vector<std::string> got;
    if (c.installedApps)
        for (auto& e : *c.installedApps) {
            got.push_back(e.packageName);
            EXPECT_EQ(e.AppName, e.AppLabel);
            // Ties each label to its own package, so a skipped app cannot shift the names of later
            // ones: "app.6" must still give "App 6" after app 5 is dropped.
            EXPECT_EQ(e.AppName, "App " + e.packageName.substr(4));
            ASSERT_TRUE(e.icon);
            EXPECT_EQ(e.icon->image().width, 4);
            EXPECT_EQ(e.versionName, "1.0");
            EXPECT_GT(e.firstInstallTime, 0);
        }
    EXPECT_EQ(got, p.packages);
    EXPECT_EQ(c.installedAppCount, int(p.packages.size()));
    // Compared as a whole list, so an app left out for a null icon must leave no line, while the
    // other failures leave one each.
    EXPECT_EQ(w.logLinesWith("GetMyInstalledApps"), p.logs);
    // The first page is shown on every platform: the launch clip once, the index moved on.
    EXPECT_EQ(std::count(w.events().begin(), w.events().end(), "sound: launch 0.7"), 1);
    EXPECT_EQ(c.appSelectorPageIndex, p.packages.size() >= 23 ? 1 : 0);
    // Holds for the marked cases too, so an app that throws partway must not leave a reference
    // behind.
    EXPECT_EQ(w.platform.bridge.liveReferences(), 0u);
}

// The number that follows is the app's position in the package list, not in the catalogue. Icon
// failures use the same text as label failures.
const std::string nonLabelled = "VVV:::GetMyInstalledApps() app non labbeled : ";

INSTANTIATE_TEST_SUITE_P(
    Cases, Catalogue,
    ::testing::Values(
        CatalogueCase{"NoPackages", true, 0, {}, true, {}, {}},
        CatalogueCase{"NotAndroid", false, 3, {}, false, {}, {}},
        CatalogueCase{"ThreeApps", true, 3, {}, true, {"app.0", "app.1", "app.2"}, {}},
        CatalogueCase{
            "NullIconIsLeftOutSilently", true, 3, {{1, 'n'}}, true, {"app.0", "app.2"}, {}},
        CatalogueCase{"LabelThrowsAtFive",
                      true,
                      8,
                      {{5, 'l'}},
                      true,
                      {"app.0", "app.1", "app.2", "app.3", "app.4", "app.6", "app.7"},
                      {nonLabelled + "5"}},
        CatalogueCase{
            "IconThrows", true, 3, {{0, 'i'}}, true, {"app.1", "app.2"}, {nonLabelled + "0"}},
        CatalogueCase{"IconDoesNotDecode",
                      true,
                      3,
                      {{2, 'b'}},
                      true,
                      {"app.0", "app.1"},
                      {nonLabelled + "2"}},
        CatalogueCase{"PageOfTwentyFive",
                      true,
                      25,
                      {},
                      true,
                      [] {
                          std::vector<std::string> v;
                          for (int i = 0; i < 25; ++i) v.push_back("app." + std::to_string(i));
                          return v;
                      }(),
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Catalogue, AnAndroidTextOnAnotherPlatformBuildsNothing) {
    HeadlessWorld w;
    TempDir icons;
    addApps(w, icons, 2);
    w.platform.device.osText = "Android OS 14 / API-34";  // platform id stays linux
    CameraAnimator& c = addController(w);
    w.frames(1);
    // The system text alone is not enough: with the platform id still linux, no list is made, not
    // even an empty one.
    EXPECT_FALSE(c.installedApps);
    EXPECT_EQ(c.installedAppCount, 0);
}

}  // namespace
}  // namespace cruscotto
