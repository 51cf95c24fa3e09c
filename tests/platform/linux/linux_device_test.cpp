/*
 * Checks what LinuxDevice reports about its system and how it passes on the request to keep the
 * screen on. The language tests hand it a lookup function in place of the real environment, so
 * they do not depend on the machine's locale. The system tests compare with what uname says of the
 * running kernel, and the screen tests count calls of the hook.
 */
#include "platform/linux/linux_device.hpp"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <map>
#include <string>

namespace cruscotto {
namespace {

// A null pointer stands for an unset variable.
struct LocaleCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

class LocaleLanguage : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleLanguage, FirstSetVariableNamesTheLanguage) {
    const LocaleCase& c = GetParam();
    std::map<std::string, const char*> vars{
        {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
    // The lambda refers to vars, which is declared first and so outlives the device. A name that
    // is not in the map reads as null, that is, unset.
    LinuxDevice device(LinuxDevice::Flavour::desktop,
                       [&](const char* name) -> const char* { return vars[name]; });
    EXPECT_EQ(device.systemLanguage(), c.expected);
}

// Only the part before the territory, encoding or modifier counts, in lower case: "IT_it" gives
// "it". C, POSIX and values that hold no language code fall back to "en".
INSTANTIATE_TEST_SUITE_P(Cases, LocaleLanguage,
                         ::testing::Values(LocaleCase{nullptr, nullptr, "it_IT.UTF-8", "it"},
                                           LocaleCase{"de_DE.UTF-8", "fr_FR", "it_IT.UTF-8", "de"},
                                           LocaleCase{"", "it_CH", "en_GB.UTF-8",
                                                      "it"},  // empty counts as unset
                                           LocaleCase{nullptr, "", "fr", "fr"},
                                           LocaleCase{nullptr, nullptr, "C.UTF-8", "en"},
                                           LocaleCase{nullptr, nullptr, "POSIX", "en"},
                                           LocaleCase{nullptr, nullptr, nullptr, "en"},
                                           LocaleCase{nullptr, nullptr, "IT_it", "it"},
                                           LocaleCase{nullptr, nullptr, "sr_RS@latin", "sr"},
                                           LocaleCase{nullptr, nullptr, "../../x", "en"}));

TEST(LinuxDevice, ReportsThisKernelAndTheChosenFlavour) {
    utsname u{};
    ASSERT_EQ(uname(&u), 0);
    LinuxDevice desktop;
    EXPECT_EQ(desktop.platform(), PlatformId::linux);
    // rfind from position 0 can match only at the start, so this asks whether the text begins with
    // the kernel's name.
    EXPECT_EQ(desktop.operatingSystem().rfind(u.sysname, 0), 0u);
    EXPECT_NE(desktop.operatingSystem().find(u.release), std::string::npos);
    EXPECT_EQ(desktop.operatingSystem().find("Android"), std::string::npos);

    LinuxDevice android(LinuxDevice::Flavour::emulatedAndroid);
    EXPECT_EQ(android.platform(), PlatformId::android);
    EXPECT_NE(android.operatingSystem().find("Android"), std::string::npos);
    EXPECT_NE(android.operatingSystem().find(u.release), std::string::npos);
}

TEST(LinuxDevice, ScreenSleepRequestReachesTheHookWhicheverComesFirst) {
    int calls = 0;
    LinuxDevice early;
    early.setScreenSleepHook([&] { ++calls; });
    early.setScreenSleepNever();
    EXPECT_EQ(calls, 1);

    LinuxDevice late;
    // With no hook yet the request is remembered, and setting the hook then calls it at once.
    late.setScreenSleepNever();
    EXPECT_TRUE(late.screenSleepRequested());
    late.setScreenSleepHook([&] { ++calls; });
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace cruscotto
