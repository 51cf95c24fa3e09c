// The backlight the config names, over a folder laid out like /sys/class/backlight.
#include "app/backlight_source.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "platform/linux/sysfs_backlight.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::readText;
using testing::TempDir;
using testing::writeText;

// brightness and max_brightness, as the kernel gives them.
void panel(const TempDir& classFolder, const std::string& name, const std::string& max) {
    const std::string folder = classFolder.file(name);
    std::filesystem::create_directories(folder);
    writeText(folder + "/max_brightness", max + "\n");
    // Each panel starts at its maximum, so a panel nobody wrote to still reads as its max.
    writeText(folder + "/brightness", max + "\n");
}

TEST(BacklightSource, AutoTakesTheFirstPanelNoneTakesNothing) {
    TempDir dir;
    panel(dir, "nv_backlight", "50");
    // Made second but first by name, so the order of creation cannot be what decides.
    panel(dir, "amdgpu_bl0", "255");
    EventLog events;
    HeadlessLog log(events);
    EXPECT_EQ(SysfsBacklight::firstIn(dir.path), dir.file("amdgpu_bl0"));

    DisplayConfig config;
    auto chosen = makeBacklight(config, log, dir.path, false);
    ASSERT_TRUE(chosen);
    chosen->setBrightness(20);
    // 20 percent of a maximum of 255 is 51; the other panel keeps its 50.
    EXPECT_EQ(readText(dir.file("amdgpu_bl0/brightness")), "51\n");
    EXPECT_EQ(readText(dir.file("nv_backlight/brightness")), "50\n");
    // Which one it took is in the debug log, since a machine may have several.
    ASSERT_EQ(events.lines().size(), 1u);
    EXPECT_NE(events.lines()[0].find("display.backlight: \"auto\" took " + dir.file("amdgpu_bl0")),
              std::string::npos)
        << events.lines()[0];
    // Emptied so that the check further down sees only what "none" and a named folder log, which
    // is nothing.
    events.clear();

    config.backlight = "none";
    EXPECT_FALSE(makeBacklight(config, log, dir.path));
    config.backlight = dir.file("nv_backlight");
    makeBacklight(config, log, dir.path, false)->setBrightness(50);
    // 50 percent of this panel's maximum of 50 is 25: the scale is the panel's own, not a fixed
    // 255.
    EXPECT_EQ(readText(dir.file("nv_backlight/brightness")), "25\n");
    EXPECT_TRUE(events.lines().empty());

    TempDir empty;
    config.backlight = "auto";
    // With no panel to take, "auto" gives no backlight, and unlike "none" it says so in one line.
    EXPECT_FALSE(makeBacklight(config, log, empty.path));
    ASSERT_EQ(events.lines().size(), 1u);
    EXPECT_NE(events.lines()[0].find("no backlight in " + empty.path), std::string::npos);
}

}  // namespace
}  // namespace cruscotto
