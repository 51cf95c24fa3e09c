// The IIO light sensor against folders laid out as /sys/bus/iio/devices/iio:deviceN is: lux
// read as the drivers give them, a fault said once and no reading while it lasts, nothing that
// waits on a FIFO, and "auto" taking the first folder with a light channel.
#include "platform/iio/iio_light_sensor.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/headless/headless_log.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::TempDir;
using testing::writeText;

// A device folder holding these attributes (name, content).
std::string device(const TempDir& bus, const std::string& name,
                   const std::map<std::string, std::string>& attributes) {
    const std::string folder = bus.file(name);
    std::filesystem::create_directories(folder);
    writeText(folder + "/name", "sensor\n");
    for (const auto& [attribute, text] : attributes) writeText(folder + "/" + attribute, text);
    return folder;
}

struct Channel {
    const char* name;
    std::map<std::string, std::string> attributes;
    std::optional<double> lux;
    const char* logged;  // part of the one line logged, or null for none
};

class IioChannels : public ::testing::TestWithParam<Channel> {};

TEST_P(IioChannels, ReadAsTheDriverGivesThem) {
    const Channel& c = GetParam();
    TempDir bus;
    const std::string folder = device(bus, "iio:device0", c.attributes);
    EventLog events;
    HeadlessLog log(events);
    IioLightSensor sensor(folder, log, false);
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> lux = sensor.lux();
        ASSERT_EQ(lux.has_value(), c.lux.has_value()) << i;
        if (lux) {
            EXPECT_DOUBLE_EQ(*lux, *c.lux);
        }
    }
    if (!c.logged) {
        EXPECT_TRUE(events.lines().empty()) << events.lines()[0];
        return;
    }
    ASSERT_EQ(events.lines().size(), 1u) << "said once, however often it is read";
    EXPECT_NE(events.lines()[0].find(c.logged), std::string::npos) << events.lines()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, IioChannels,
    ::testing::Values(
        Channel{"ProcessedLux", {{"in_illuminance_input", "812.5\n"}}, 812.5, nullptr},
        // (raw + offset) x scale, as the IIO ABI has it.
        Channel{"RawScaledAndOffset",
                {{"in_illuminance_raw", "400\n"},
                 {"in_illuminance_scale", "0.25\n"},
                 {"in_illuminance_offset", "-100\n"}},
                75,
                nullptr},
        Channel{"RawWithoutScale", {{"in_illuminance_raw", "37\n"}}, 37, nullptr},
        Channel{"NumberedChannel", {{"in_illuminance0_input", "3.2\n"}}, 3.2, nullptr},
        Channel{"Darkness", {{"in_illuminance_input", "0\n"}}, 0, nullptr},
        Channel{"NoNumber", {{"in_illuminance_input", "busy\n"}}, std::nullopt, "holds no number"},
        Channel{"ScaleNoNumber",
                {{"in_illuminance_raw", "10\n"}, {"in_illuminance_scale", "\n"}},
                std::nullopt,
                "in_illuminance_scale holds no number"},
        Channel{"Negative", {{"in_illuminance_input", "-4\n"}}, std::nullopt, "is no light"},
        Channel{"NoLightChannel",
                {{"in_accel_x_raw", "12\n"}},
                std::nullopt,
                "no in_illuminance_input or in_illuminance_raw"}),
    [](const auto& info) { return std::string(info.param.name); });

// A sensor that stops reading (the driver refuses, a bus error) gives no reading until it reads
// again, and says each once.
TEST(IioLightSensor, AFaultGivesNoReadingUntilItReadsAgain) {
    TempDir bus;
    const std::string folder = device(bus, "iio:device1", {{"in_illuminance_input", "20\n"}});
    EventLog events;
    HeadlessLog log(events);
    IioLightSensor sensor(folder, log, false);
    EXPECT_EQ(sensor.lux(), 20);
    writeText(folder + "/in_illuminance_input", "\n");
    EXPECT_FALSE(sensor.lux());
    EXPECT_FALSE(sensor.lux());
    writeText(folder + "/in_illuminance_input", "21.5\n");
    EXPECT_EQ(sensor.lux(), 21.5);
    ASSERT_EQ(events.lines().size(), 2u);
    EXPECT_NE(events.lines()[0].find("holds no number"), std::string::npos) << events.lines()[0];
    EXPECT_NE(events.lines()[0].find("no reading until it reads again"), std::string::npos);
    EXPECT_NE(events.lines()[1].find("reads again"), std::string::npos) << events.lines()[1];
}

// As a user without the udev rule: root reads anything, so the read runs in a child that has given
// up root, and its log comes back through a pipe.
TEST(IioLightSensor, ARefusedReadNamesTheRule) {
    TempDir bus;
    const std::string folder = device(bus, "iio:device0", {{"in_illuminance_raw", "5\n"}});
    ::chmod(bus.path.c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    ::chmod((folder + "/in_illuminance_raw").c_str(), 0200);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(out[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        EventLog events;
        HeadlessLog log(events);
        IioLightSensor sensor(folder, log, false);
        const bool none = !sensor.lux() && !sensor.lux();
        std::string text;
        for (auto& l : events.lines()) text += l + "\n";
        if (::write(out[1], text.data(), text.size()) != ssize_t(text.size())) ::_exit(4);
        ::_exit(none ? 0 : 5);
    }
    ::close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not give up root, or read";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
    EXPECT_NE(text.find("SUBSYSTEM==\"iio\""), std::string::npos) << text;
}

// A FIFO in place of an attribute would hold the reading for ever: it is refused at once, on the
// frame's thread and on the sensor's own.
TEST(IioLightSensor, AFifoInPlaceOfAnAttributeIsRefusedWithoutWaiting) {
    for (const char* attribute : {"in_illuminance_input", "in_illuminance_scale"})
        for (bool threaded : {false, true}) {
            TempDir bus;
            const std::string folder = device(bus, "iio:device0", {{"in_illuminance_raw", "9\n"}});
            const std::string path = folder + "/" + attribute;
            ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::alarm(10);
                EventLog events;
                HeadlessLog log(events);
                IioLightSensor sensor(folder, log, threaded);
                if (threaded && !sensor.settle(5)) ::_exit(3);
                const bool none = !sensor.lux();
                sensor.poll();
                if (events.lines().size() != 1 ||
                    events.lines()[0].find("is not a regular file") == std::string::npos)
                    ::_exit(4);
                ::_exit(none ? 0 : 5);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << attribute << (threaded ? " threaded" : "") << " (no exit: it hung)";
        }
}

// Off the frame: the thread reads once a second, what it finds is logged on the main thread's
// poll, and a sensor going away does not wait for it.
TEST(IioLightSensor, OffTheFrameTheLatestReadingIsGiven) {
    TempDir bus;
    const std::string folder = device(bus, "iio:device0", {{"in_illuminance_input", "300\n"}});
    EventLog events;
    HeadlessLog log(events);
    IioLightSensor sensor(folder, log);
    ASSERT_TRUE(sensor.settle(10));
    EXPECT_EQ(sensor.lux(), 300);
    writeText(folder + "/in_illuminance_input", "oops\n");
    ASSERT_TRUE(sensor.settle(10));
    EXPECT_FALSE(sensor.lux());
    EXPECT_TRUE(events.lines().empty()) << "logged off the main thread";
    sensor.poll();
    ASSERT_EQ(events.lines().size(), 1u);
    EXPECT_NE(events.lines()[0].find("holds no number"), std::string::npos);
}

}  // namespace
}  // namespace cruscotto
