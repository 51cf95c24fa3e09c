// The now-playing widget on real players: mpv through its MPRIS plugin, a player that forbids a
// control, and a stand-in for BlueZ, each on a private bus; frames run as the window runs them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/dbus/dbus_media.hpp"
#include "tests/support/now_playing_scene.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/private_bus.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::ChildProcess;
using testing::PrivateBus;
using testing::waitUntil;

// Member order is construction order: the log needs the events, the media source needs the log,
// and the scene takes the media source's address. Each test passes "none" for the bus it does not
// use.
struct OnBus {
    EventLog events;
    HeadlessLog log{events};
    DbusMedia media;
    testing::NowPlaying n{&media};
    OnBus(std::string session, std::string system) : media({session, system}, log) {}
    // Frames until the widget shows what ready wants.
    template <class Ready>
    bool frameUntil(Ready ready) {
        // Each poll runs one frame before asking, so ready judges the widget as that frame left
        // it. On a timeout the result is false; callers assert it where later checks depend on the
        // state reached.
        return waitUntil(15, [&] {
            n.w.frames(1);
            return ready(*n.widget);
        });
    }
};

TEST(MediaWidgetOnDbus, MpvPlaysPausesQuitsAndTheNextPlayerIsFollowed) {
    if (!testing::haveMpvMpris()) GTEST_SKIP() << "mpv, mpv-mpris or dbus-daemon missing";
    PrivateBus bus;
    ASSERT_TRUE(bus.up());
    TempDir dir;
    // The two files carry different tags, so the title alone tells which of the two players the
    // widget is showing.
    testing::writeTaggedWav(dir.file("a.wav"), "Test Band", "Tone Song");
    testing::writeTaggedWav(dir.file("b.wav"), "Other Band", "Other Song");
    OnBus b(bus.address(), "none");
    auto mpv = testing::startMpv(bus, dir.file("a.wav"));
    ASSERT_TRUE(b.frameUntil([](const MediaWidget& w) { return w.title == "Tone Song"; }));
    EXPECT_EQ(b.n.shown(b.n.artist), "Test Band \u00b7 mpv");
    // Only the last seven characters, " / 0:30", are compared: the elapsed part before them moves
    // on while the song plays.
    EXPECT_EQ(b.n.shown(b.n.time).substr(b.n.shown(b.n.time).size() - 7), " / 0:30");
    EXPECT_TRUE(b.n.progress->activeSelf());

    // Both taps go to the same control, so the second waits until the widget has shown "Paused";
    // its effect depends on the state it finds.
    b.n.w.tap(*b.n.playPause);
    EXPECT_TRUE(b.frameUntil([](const MediaWidget& w) { return w.status == "Paused"; }));
    b.n.w.tap(*b.n.playPause);
    EXPECT_TRUE(b.frameUntil([](const MediaWidget& w) { return w.status == "Playing"; }));

    // The first player must be seen to go before the second starts, or the emptied widget could
    // not be checked in between.
    mpv->stop();
    ASSERT_TRUE(b.frameUntil([](const MediaWidget& w) { return w.player.empty(); }));
    EXPECT_EQ(b.n.shown(b.n.title), "No player");
    EXPECT_EQ(b.n.shown(b.n.time), "");
    // Same bus and same widget: the new player has to be picked up without anything being rebuilt.
    auto next = testing::startMpv(bus, dir.file("b.wav"));
    EXPECT_TRUE(b.frameUntil(
        [](const MediaWidget& w) { return w.title == "Other Song" && w.status == "Playing"; }));
    EXPECT_TRUE(b.events.logLines().empty()) << ::testing::PrintToString(b.events.logLines());
}

TEST(MediaWidgetOnDbus, AControlThePlayerForbidsIsNotSent) {
    if (!testing::haveProgram("dbus-daemon")) GTEST_SKIP() << "dbus-daemon missing";
    PrivateBus bus;
    ASSERT_TRUE(bus.up());
    TempDir dir;
    const std::string calls = dir.file("calls.txt");
    auto peer = testing::startMediaPeer(bus, {"mpris", "test"}, calls);
    OnBus b(bus.address(), "none");
    ASSERT_TRUE(b.frameUntil([](const MediaWidget& w) { return w.title == "Test Title"; }));
    EXPECT_EQ(b.n.widget->nextGlyph->renderer()->material.color.get(), b.n.widget->dimColor);
    // Next is tapped before Previous on purpose. Once "call Previous" is in the peer's file, a
    // Next that had been sent would be expected there already, so its absence means something
    // without a fixed wait.
    b.n.w.tap(*b.n.next);
    b.n.w.tap(*b.n.previous);
    ASSERT_TRUE(waitUntil(
        5, [&] { return testing::readText(calls).find("call Previous") != std::string::npos; }));
    EXPECT_EQ(testing::readText(calls).find("call Next"), std::string::npos)
        << testing::readText(calls);
}

TEST(MediaWidgetOnDbus, ThePhoneOverBluetoothDrivesTheWidget) {
    if (!testing::haveProgram("dbus-daemon")) GTEST_SKIP() << "dbus-daemon missing";
    PrivateBus system;
    ASSERT_TRUE(system.up());
    TempDir dir;
    const std::string calls = dir.file("calls.txt");
    auto phone = testing::startMediaPeer(system, {"bluez"}, calls);
    // The reverse of the other tests: the peer is on the system bus and the session bus is "none".
    OnBus b("none", system.address());
    ASSERT_TRUE(b.frameUntil([](const MediaWidget& w) { return w.title == "First Song"; }));
    EXPECT_EQ(b.n.widget->player, "Phone");
    EXPECT_EQ(b.n.widget->status, "Playing");
    // The new title comes from the peer, so seeing it proves the tap's whole way there and back.
    b.n.w.tap(*b.n.next);
    EXPECT_TRUE(b.frameUntil([](const MediaWidget& w) { return w.title == "Second Song"; }));
    b.n.w.tap(*b.n.playPause);
    EXPECT_TRUE(b.frameUntil([](const MediaWidget& w) { return w.status == "Paused"; }));
    // The phone goes (BlueZ with it): the widget says so.
    phone->stop();
    EXPECT_TRUE(b.frameUntil([](const MediaWidget& w) { return w.player.empty(); }));
}

}  // namespace
}  // namespace cruscotto
