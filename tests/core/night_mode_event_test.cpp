/*
 * Taps one object carrying NightModeEvent twice and checks after each tap the ambient light, the
 * night light's active state and the recorded events.
 */
#include "core/night_mode_event.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless_world.hpp"

namespace cruscotto {
namespace {

TEST(NightModeEvent, FirstReleaseGivesWhiteLightAndLogsFalseThenBlack) {
    testing::HeadlessWorld w;
    SceneObject& toggle = w.add("NightToggle");
    toggle.pressSensitive = true;
    SceneObject& nightLight = w.add("NightLight");
    auto& night = w.attach<NightModeEvent>(toggle);
    night.NightLight = &nightLight;
    // Neither white nor black, so the first row holds only if the tap sets the light.
    w.scene().ambientLight = {0.2f, 0.3f, 0.4f, 1};
    w.frames(1);
    struct Use {
        Color light;
        bool nightLightOn;
        const char* line;
    };
    // Both rows use the same toggle, so the second starts from the state the first left.
    const Use uses[] = {{colors::white, false, "log: nightMode =False"},
                        {colors::black, true, "log: nightMode =True"}};
    for (const Use& u : uses) {
        w.clearEvents();
        w.tap(toggle);
        EXPECT_EQ(w.scene().ambientLight, u.light);
        EXPECT_EQ(nightLight.activeSelf(), u.nightLightOn);
        // No sound, no save.
        EXPECT_EQ(w.events(), std::vector<std::string>{u.line});
    }
}

}  // namespace
}  // namespace cruscotto
