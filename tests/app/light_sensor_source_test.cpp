// The light sensor the config names, over a folder laid out like /sys/bus/iio/devices.
#include "app/light_sensor_source.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "platform/iio/iio_light_sensor.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::TempDir;
using testing::writeText;

// A device folder holding these attributes (name, content).
std::string device(const TempDir& bus, const std::string& name,
                   const std::map<std::string, std::string>& attributes) {
    // Builds one device as a folder of small text files, one per attribute, each with a reading
    // and a newline as sysfs gives them. The returned path is what a config would name.
    const std::string folder = bus.file(name);
    std::filesystem::create_directories(folder);
    writeText(folder + "/name", "sensor\n");
    for (const auto& [attribute, text] : attributes) writeText(folder + "/" + attribute, text);
    return folder;
}

// device1 is made last and still wins over device2, so the choice follows the names and not the
// order of creation. device0 comes earlier by name but has no illuminance attribute, so it is
// passed over.
TEST(LightSensorSource, AutoTakesTheFirstLightSensorNoneTakesNothing) {
    TempDir bus;
    device(bus, "iio:device0", {{"in_accel_x_raw", "1\n"}});
    device(bus, "iio:device2", {{"in_illuminance_input", "2\n"}});
    const std::string first = device(bus, "iio:device1", {{"in_illuminance_raw", "1\n"}});
    EventLog events;
    HeadlessLog log(events);
    EXPECT_EQ(IioLightSensor::firstIn(bus.path), first);

    DisplayConfig config;
    auto chosen = makeLightSensor(config, log, bus.path, false);
    ASSERT_TRUE(chosen);
    // The raw reading is 1 and the folder has no scale or offset file, so the result stays 1.
    EXPECT_EQ(chosen->lux(), 1);
    ASSERT_EQ(events.lines().size(), 1u);
    EXPECT_NE(events.lines()[0].find("display.light_sensor: \"auto\" took " + first),
              std::string::npos)
        << events.lines()[0];
    // Emptied so that the check further down covers just the next two choices: "none" and a named
    // folder both log nothing.
    events.clear();

    config.lightSensor = "none";
    EXPECT_FALSE(makeLightSensor(config, log, bus.path, false));
    config.lightSensor = bus.file("iio:device2");
    EXPECT_EQ(makeLightSensor(config, log, bus.path, false)->lux(), 2);
    EXPECT_TRUE(events.lines().empty());

    TempDir empty;
    // Unlike "none", "auto" with nothing to take gives no sensor and also logs a line naming the
    // folder searched.
    config.lightSensor = "auto";
    EXPECT_FALSE(makeLightSensor(config, log, empty.path, false));
    ASSERT_EQ(events.lines().size(), 1u);
    EXPECT_NE(events.lines()[0].find("no light sensor in " + empty.path), std::string::npos);
}

}  // namespace
}  // namespace cruscotto
