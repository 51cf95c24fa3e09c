// The window's pointer is a touch screen's: where the last press was, following a drag, and not
// a mouse passing over the dashboard (which would recolour the ambient light by hovering).
#include "platform/sdl/sdl_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
}  // namespace cruscotto
