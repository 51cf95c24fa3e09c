/*
 * Checks which of a digit's child objects a DigitController lights for a number, a minus sign or
 * nothing. The tests add a digit to a headless world, run one frame so that the controller has
 * started, call it directly and compare the colours of the children with its c_on and c_off. Most
 * results are read twice, as a string of lit children and through the world's own reading of the
 * digit.
 */
#include "displays/digit_controller.hpp"

#include <gtest/gtest.h>

#include "tests/support/headless_world.hpp"

namespace cruscotto {
namespace {

using testing::HeadlessWorld;

// Gives one character per child, in child order: '1' if its colour equals c_on exactly, '0' for
// any other colour. Each child must have a renderer.
std::string litChildren(const SceneObject& digit) {
    const auto& d = digit.component<DigitController>();
    std::string lit;
    for (auto* c : digit.children()) lit += c->renderer()->material.color == d.c_on ? '1' : '0';
    return lit;
}

// For 1 the string is "0010100": children 2 and 4, the two bars on the right, are lit and the
// other five are dark.
struct Lit {
    int number;
    const char* children;  // child 0 (up) .. 6 (down)
};

class DigitShows : public ::testing::TestWithParam<Lit> {};

TEST_P(DigitShows, LightsExactlyItsSegments) {
    HeadlessWorld w;
    auto& digit = w.addDigit("D");
    w.frames(1);
    digit.component<DigitController>().setNumber(GetParam().number);
    EXPECT_EQ(litChildren(digit), GetParam().children);
    EXPECT_EQ(w.shown(digit), std::to_string(GetParam().number));
}

// Lower right is child 4, lower left child 5.
INSTANTIATE_TEST_SUITE_P(Numbers, DigitShows,
                         ::testing::Values(Lit{0, "1110111"}, Lit{1, "0010100"}, Lit{2, "1011011"},
                                           Lit{3, "1011101"}, Lit{4, "0111100"}, Lit{5, "1101101"},
                                           Lit{6, "1101111"}, Lit{7, "1010100"}, Lit{8, "1111111"},
                                           Lit{9, "1111101"}));

TEST(DigitController, StartsBlankAndSetOffDarkensEveryChild) {
    HeadlessWorld w;
    auto& digit = w.addDigit("D");
    // Added after the digit's own seven segments, so it is child 7. Its green start colour shows
    // that the first frame really darkens it.
    auto& extra = w.add("extra", &digit);
    extra.addRenderer().material.color = {0, 1, 0, 1};
    w.frames(1);
    auto& d = digit.component<DigitController>();
    EXPECT_EQ(w.shown(digit), "off");
    EXPECT_EQ(extra.renderer()->material.color, d.c_off);
    d.setNumber(8);
    EXPECT_EQ(extra.renderer()->material.color, d.c_off) << "an eighth child is never lit";
    // Setting the same number twice leaves the same picture: "1011101" for 3, then '0' for the
    // extra child.
    d.setNumber(3);
    d.setNumber(3);
    EXPECT_EQ(litChildren(digit), "10111010");
    d.setOff();
    EXPECT_EQ(litChildren(digit), "00000000");
}

TEST(DigitController, OutOfRangeBlanksAndCutsTheCallerShort) {
    for (int bad : {10, -1}) {
        HeadlessWorld w;
        auto& digit = w.addDigit("D");
        w.frames(1);
        auto& d = digit.component<DigitController>();
        // The digit must show something first, or "off" afterwards would not prove that the
        // failing call blanked it before throwing.
        d.setNumber(5);
        EXPECT_THROW(d.setNumber(bad), IndexOutOfRange);
        EXPECT_EQ(w.shown(digit), "off");
    }
}

// The two colours are set before the first frame, and each digit must keep its own. Child 2 is
// compared because the number 1 lights it.
TEST(DigitController, EachDigitLightsInItsOwnColour) {
    HeadlessWorld w;
    auto& a = w.addDigit("A");
    auto& b = w.addDigit("B");
    a.component<DigitController>().c_on = {1, 0, 0, 1};
    b.component<DigitController>().c_on = {0, 0, 1, 1};
    w.frames(1);
    a.component<DigitController>().setNumber(1);
    b.component<DigitController>().setNumber(1);
    EXPECT_EQ(a.child(2).renderer()->material.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(b.child(2).renderer()->material.color, (Color{0, 0, 1, 1}));
}

TEST(DigitController, MinusIsTheMiddleBarAlone) {
    HeadlessWorld w;
    auto& digit = w.addDigit("D");
    w.frames(1);
    digit.component<DigitController>().setMinus();
    // Child 3 is the middle bar, the one segment that 0 leaves dark.
    EXPECT_EQ(litChildren(digit), "0001000");
    EXPECT_EQ(w.shown(digit), "-");
}

}  // namespace
}  // namespace cruscotto
