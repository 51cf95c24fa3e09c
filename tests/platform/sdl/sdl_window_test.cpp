// The window's pointer is a touch screen's: where the last press was, following a drag, and not
// a mouse passing over the dashboard (which would recolour the ambient light by hovering).
#include "platform/sdl/sdl_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/offscreen_video.hpp"

namespace cruscotto {
namespace {

class SdlWindowPointer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::keepOffscreenVideoLoaded(); }
    void SetUp() override {
        std::string error;
        window = SdlWindow::open(WindowOptions{}, error);
        ASSERT_TRUE(window) << error;
        window->pumpEvents({});
    }
    // Window coordinates, origin top left; the pointer reports pixels from the bottom left.
    void send(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = 0;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
        window->pumpEvents({});
    }
    void expectPointer(float x, float yFromTop, const char* what) {
        EXPECT_EQ(window->pointer().x, x) << what;
        EXPECT_EQ(window->pointer().y, float(window->height()) - yFromTop) << what;
    }
    std::unique_ptr<SdlWindow> window;
};

TEST_F(SdlWindowPointer, FollowsPressesAndDragsNotHovering) {
    expectPointer(640, 360, "the centre before any press");
    send(SDL_MOUSEMOTION, 100, 600);
    expectPointer(640, 360, "a passing mouse is no touch");
    send(SDL_MOUSEBUTTONDOWN, 300, 650);
    expectPointer(300, 650, "the press");
    send(SDL_MOUSEMOTION, 420, 640);
    expectPointer(420, 640, "dragged while pressed");
    send(SDL_MOUSEBUTTONUP, 430, 640);
    expectPointer(430, 640, "where it was let go");
    send(SDL_MOUSEMOTION, 900, 700);
    expectPointer(430, 640, "it stays there between touches");
}

// A touch screen under KMS (a Raspberry Pi's) gives finger events, in 0..1 of the window from
// its top left, and SDL adds mouse events of its own for them, which must not press twice.
TEST_F(SdlWindowPointer, AFingerPressesDragsAndLiftsOnce) {
    std::vector<std::string> seen;
    PointerEvents events;
    auto note = [&](const char* what) {
        return [&seen, what](float x, float y) {
            seen.push_back(std::string(what) + " " + std::to_string(int(x)) + "," +
                           std::to_string(int(y)));
        };
    };
    events.down = note("down");
    events.move = note("move");
    events.up = note("up");
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    auto touchMouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = SDL_TOUCH_MOUSEID;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    };
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
    touchMouse(SDL_MOUSEBUTTONDOWN, 320, 540);
    window->pumpEvents(events);
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    // A second finger is no pointer of its own.
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f);
    finger(SDL_FINGERMOTION, 8, 0.8f, 0.1f);
    window->pumpEvents(events);
    finger(SDL_FINGERUP, 8, 0.8f, 0.1f);
    finger(SDL_FINGERUP, 7, 0.75f, 0.5f);
    touchMouse(SDL_MOUSEBUTTONUP, 960, 360);
    window->pumpEvents(events);
    // Pixels from the bottom left of the 1280x720 window.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 320,180", "move 640,360", "up 960,360"}));
    expectPointer(960, 360, "where the finger lifted");
}

}  // namespace
}  // namespace cruscotto
