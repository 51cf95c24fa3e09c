/*
 * Drives DbusMedia against buses started for the test, with mpv or a scripted peer as the player.
 * A Watcher stands in for the main thread: each look at the followed player polls first, so a wait
 * is what carries news from the bus into the list. A test changes something through send(),
 * another program or a player's end, then waits for the followed player to show it. Where the
 * traffic itself matters, the peer writes each call it gets to a text file, and the test counts
 * lines there.
 */
#include "platform/dbus/dbus_media.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/headless/event_log.hpp"
#include "platform/headless/headless_log.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/private_bus.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using testing::ChildProcess;
using testing::PrivateBus;
using testing::waitUntil;

// The players as the main thread sees them: polled, as a frame does.
struct Watcher {
    // The order of these members matters: log refers to events and media is given log, so each is
    // built after what it uses and destroyed before it.
    EventLog events;
    HeadlessLog log{events};
    DbusMedia media;
    // Tests pass "none" for the bus they do without. It must add no line to the log, since the
    // last test expects exactly one and that one is about the session bus.
    Watcher(std::string session, std::string system) : media({session, system}, log) {}

    // Null when no player is followed. Tests that compare with an earlier state copy the player
    // first, because the next call polls again.
    const MediaPlayer* followed() {
        media.poll();
        return followedPlayer(media.players());
    }
    // Waits until the followed player satisfies ready.
    template <class Ready>
    bool waitFor(Ready ready, double seconds = 15) {
        // Having no player yet counts as not ready, so ready can use its argument without a null
        // check.
        return waitUntil(seconds, [&] {
            const MediaPlayer* p = followed();
            return p && ready(*p);
        });
    }
    bool waitForNone(double seconds = 15) {
        return waitUntil(seconds, [&] { return followed() == nullptr; });
    }
};

// Every test here needs a real mpv with its MPRIS plugin. A skip or a failed ASSERT in SetUp keeps
// the test body from running.
class MprisTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::haveMpvMpris()) GTEST_SKIP() << "mpv, mpv-mpris or dbus-daemon missing";
        ASSERT_TRUE(bus.up());
        testing::writeTaggedWav(wav, "Test Band", "Tone Song");
    }
    PrivateBus bus;
    TempDir dir;
    // The initialiser calls dir.file(), so dir has to be declared above it. SetUp writes the file.
    std::string wav = dir.file("tone.wav");
};

TEST_F(MprisTest, FollowsMpvAndItsControls) {
    auto mpv = testing::startMpv(bus, wav);
    Watcher w(bus.address(), "none");
    ASSERT_TRUE(w.waitFor([](const MediaPlayer& p) {
        return p.status == PlaybackStatus::playing && p.title == "Tone Song";
    })) << "mpv never showed as playing";
    // A copy, since the polls below move the player on while its id and first position are still
    // needed.
    const MediaPlayer p = *w.followed();
    EXPECT_EQ(p.name, "mpv");
    EXPECT_EQ(p.artist, "Test Band");
    EXPECT_NEAR(p.lengthSeconds, 30, 0.01);
    EXPECT_TRUE(p.canPlayPause && p.canGoNext && p.canGoPrevious);
    ASSERT_GE(p.positionSeconds, 0);

    // The position moves on with the clock while it plays, without a read from the bus.
    const double before = p.positionSeconds;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double after = w.followed()->positionSeconds;
    // Passes from 1.1 to 1.9 seconds, which leaves room for a slow machine but not for a position
    // that stands still.
    EXPECT_NEAR(after - before, 1.5, 0.4);

    w.media.send(p.id, MediaAction::playPause);
    ASSERT_TRUE(w.waitFor([](const MediaPlayer& q) { return q.status == PlaybackStatus::paused; }))
        << "the pause did not reach mpv";
    EXPECT_TRUE(w.followed()->canPlayPause) << "a paused mpv can play";
    const double paused = w.followed()->positionSeconds;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // A position that ran on through the pause would be 0.6 off after this sleep, far past the
    // 0.05 allowed.
    EXPECT_NEAR(w.followed()->positionSeconds, paused, 0.05) << "a paused track stands";

    w.media.send(p.id, MediaAction::playPause);
    EXPECT_TRUE(
        w.waitFor([](const MediaPlayer& q) { return q.status == PlaybackStatus::playing; }));
}

TEST_F(MprisTest, ASeekMovesThePosition) {
    if (!testing::haveProgram("playerctl")) GTEST_SKIP() << "playerctl missing";
    auto mpv = testing::startMpv(bus, wav);
    Watcher w(bus.address(), "none");
    // Well into the track: a seek in mpv's first moments is not signalled.
    ASSERT_TRUE(w.waitFor([](const MediaPlayer& p) {
        return p.status == PlaybackStatus::playing && p.positionSeconds > 1;
    }));
    // The seek comes from another program, so DbusMedia can learn of it only over the bus.
    ChildProcess seek("playerctl", {"--player=mpv", "position", "20"}, {bus.sessionVariable()});
    EXPECT_EQ(seek.wait(10), 0);
    EXPECT_TRUE(w.waitFor([](const MediaPlayer& p) {
        // Playing on from about 1 second would take some 17 seconds to come within 1.5 of 20,
        // longer than waitFor's 15, so the jump itself has to be seen.
        return std::fabs(p.positionSeconds - 20) < 1.5;
    })) << "at "
        << w.followed()->positionSeconds;
}

// Two players: the latest to start playing is followed; when it quits the other is, and when
// that one quits too a new one is taken up.
TEST_F(MprisTest, APlayerThatQuitsGivesWayToTheNext) {
    auto first = testing::startMpv(bus, wav);
    Watcher w(bus.address(), "none");
    ASSERT_TRUE(
        w.waitFor([](const MediaPlayer& p) { return p.status == PlaybackStatus::playing; }));
    // Kept as a string of its own, since it is compared after this player has left the list and
    // come back as the followed one.
    const std::string firstId = w.followed()->id;
    auto second = testing::startMpv(bus, wav);
    ASSERT_TRUE(w.waitFor([&](const MediaPlayer& p) {
        return p.id != firstId && p.status == PlaybackStatus::playing;
    })) << "the second mpv was not followed";
    // Following the second player does not drop the first from the list, which is what lets it
    // take over below.
    EXPECT_EQ(w.media.players().size(), 2u);
    second->stop();
    EXPECT_TRUE(w.waitFor([&](const MediaPlayer& p) { return p.id == firstId; }));
    first->stop();
    ASSERT_TRUE(w.waitForNone()) << "a player that quit is still shown";
    auto third = testing::startMpv(bus, wav);
    EXPECT_TRUE(w.waitFor([](const MediaPlayer& p) {
        return p.status == PlaybackStatus::playing && p.title == "Tone Song";
    })) << "a player that came later was not taken up";
}

// A player that keeps its position to itself unless asked: it is asked when the playback state
// changes, not while it plays; and a control it does not allow is shown as not allowed.
TEST_F(MprisTest, ThePositionIsReadOnChangesAndNotPolled) {
    const std::string calls = dir.file("calls.txt");
    auto peer = testing::startMediaPeer(bus, {"mpris", "test"}, calls);
    // The peer writes "ready" to its file when it is up. The Watcher starts only then, so the
    // player is there at its first read.
    ASSERT_TRUE(
        waitUntil(10, [&] { return testing::countLines(testing::readText(calls), "ready") == 1; }));
    Watcher w(bus.address(), "none");
    ASSERT_TRUE(w.waitFor([](const MediaPlayer& p) { return p.title == "Test Title"; }));
    const MediaPlayer p = *w.followed();
    EXPECT_EQ(p.name, "Test Player");
    EXPECT_EQ(p.artist, "Test Artist");
    EXPECT_FALSE(p.canGoNext);
    EXPECT_TRUE(p.canGoPrevious && p.canPlayPause);
    EXPECT_NEAR(p.positionSeconds, 5, 0.5) << "the position comes with the first read of all";
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // Polls once more after three seconds of playing, so a read made by poll() would be in the
    // file before the count.
    w.followed();
    EXPECT_EQ(testing::countLines(testing::readText(calls), "get Position"), 0)
        << testing::readText(calls);

    // The change to paused is what should cause the one read of the position.
    w.media.send(p.id, MediaAction::playPause);
    ASSERT_TRUE(w.waitFor([](const MediaPlayer& q) { return q.status == PlaybackStatus::paused; }));
    EXPECT_TRUE(waitUntil(5, [&] {
        return testing::countLines(testing::readText(calls), "get Position") == 1;
    })) << testing::readText(calls);
    // The wait above is content as soon as one line is there. This second gives a repeated read
    // time to show up as a count of 2.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(testing::countLines(testing::readText(calls), "get Position"), 1)
        << testing::readText(calls);
}

// The peer plays BlueZ on a private bus passed as the system bus, so neither mpv nor a Bluetooth
// adapter is needed.
TEST(DbusMedia, ThePhoneOverBluetoothPlaysAndIsSteered) {
    if (!testing::haveProgram("dbus-daemon")) GTEST_SKIP() << "dbus-daemon missing";
    PrivateBus system;
    ASSERT_TRUE(system.up());
    TempDir dir;
    const std::string calls = dir.file("calls.txt");
    auto phone = testing::startMediaPeer(system, {"bluez"}, calls);
    Watcher w("none", system.address());
    ASSERT_TRUE(w.waitFor([](const MediaPlayer& p) { return p.title == "First Song"; }))
        << testing::readText(calls);
    MediaPlayer p = *w.followed();
    EXPECT_EQ(p.name, "Phone");
    EXPECT_EQ(p.artist, "The Phone Band");
    EXPECT_EQ(p.status, PlaybackStatus::playing);
    EXPECT_NEAR(p.lengthSeconds, 215, 0.01);
    // Only a lower bound, as the position runs on from 42 while the song plays.
    EXPECT_GE(p.positionSeconds, 42);

    // The id copied at the start is used for all three actions, so it has to stay the same when
    // the song changes.
    w.media.send(p.id, MediaAction::next);
    EXPECT_TRUE(w.waitFor([](const MediaPlayer& q) { return q.title == "Second Song"; }));
    w.media.send(p.id, MediaAction::playPause);
    EXPECT_TRUE(w.waitFor([](const MediaPlayer& q) { return q.status == PlaybackStatus::paused; }));
    w.media.send(p.id, MediaAction::playPause);
    EXPECT_TRUE(
        w.waitFor([](const MediaPlayer& q) { return q.status == PlaybackStatus::playing; }));
    EXPECT_EQ(testing::countLines(testing::readText(calls), "call Next"), 1);
    // The same action was sent twice, with a wait for the paused state between. The first has to
    // arrive as Pause and the second as Play, each once.
    EXPECT_EQ(testing::countLines(testing::readText(calls), "call Pause"), 1);
    EXPECT_EQ(testing::countLines(testing::readText(calls), "call Play"), 1);

    // Out of range: the player object goes while BlueZ stays.
    ChildProcess remove("dbus-send", {"--bus=" + system.address(), "--print-reply",
                                      "--dest=org.bluez", p.id, "org.cruscotto.Test.Remove"});
    // dbus-send is given p.id as the object path, so the id of a player on this bus has to be its
    // path. With --print-reply it waits for the answer, and the object is gone before the next
    // poll.
    EXPECT_EQ(remove.wait(10), 0);
    EXPECT_TRUE(w.waitForNone()) << "the phone's player is still shown";
}

TEST(DbusMedia, ABusThatCannotBeReachedIsLoggedOnce) {
    TempDir dir;
    Watcher w("unix:path=" + dir.file("no-bus"), "none");
    // Twenty polls over some 400 ms give a repeated attempt the chance to log a second line.
    for (int i = 0; i < 20; ++i) {
        w.followed();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(waitUntil(5, [&] {
        w.followed();
        return !w.events.logLines().empty();
    }));
    w.followed();
    const auto lines = w.events.logLines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    // rfind with position 0 matches only at the start. The reason in the brackets is left open.
    EXPECT_EQ(lines[0].rfind("media: no session bus (", 0), 0u) << lines[0];
    EXPECT_EQ(w.followed(), nullptr);
}

}  // namespace
}  // namespace cruscotto
