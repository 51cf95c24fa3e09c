#include "widgets/media_widget.hpp"

#include <gtest/gtest.h>

#include "engine/scene.hpp"
#include "tests/support/now_playing_scene.hpp"

namespace cruscotto {
namespace {

using testing::NowPlaying;

TEST(MediaWidget, WithoutAPlayerSaysSoInOneLineAndSendsNothing) {
    NowPlaying n;
    EXPECT_EQ(n.shown(n.title), "No player");
    EXPECT_EQ(n.shown(n.artist), "");
    EXPECT_EQ(n.shown(n.time), "");
    EXPECT_EQ(n.widget->status, "");
    n.w.tap(*n.playPause);
    n.w.tap(*n.next);
    EXPECT_TRUE(n.mediaEvents().empty());
    EXPECT_EQ(n.widget->playPauseGlyph->renderer()->material.color.get(), n.widget->dimColor);
    EXPECT_TRUE(n.w.errors().empty()) << ::testing::PrintToString(n.w.logLines());
}

TEST(MediaWidget, ShowsThePlayingTrackAndItsPlaceOnceASecond) {
    NowPlaying n;
    n.media.setStatus("radio", PlaybackStatus::playing);
    n.media.setTrack("radio", "Band", "Song");
    n.media.setPosition("radio", 59.5, 200);
    n.w.frames(1);
    EXPECT_EQ(n.widget->player, "radio");
    EXPECT_EQ(n.widget->status, "Playing");
    EXPECT_EQ(n.shown(n.title), "Song");
    EXPECT_EQ(n.shown(n.artist), "Band \u00b7 radio");
    EXPECT_EQ(n.shown(n.time), "0:59 / 3:20");
    // Half a second later the minute turns; in the half second after that nothing changes.
    n.w.frames(30);
    EXPECT_EQ(n.shown(n.time), "1:00 / 3:20");
    const auto revision = visibleRevision();
    n.w.frames(29);
    EXPECT_EQ(visibleRevision(), revision) << "a playing track changes the screen once a second";
    // The bar shows the part played from its left end.
    EXPECT_NEAR(n.progress->localScale().x, 4 * 60.f / 200, 1e-4);
    EXPECT_NEAR(n.progress->localPosition().x - n.progress->localScale().x / 2, 0, 1e-4);
}

// The latest to start playing is followed; when it pauses it stays followed over one that
// merely came later; when it goes, the other is.
TEST(MediaWidget, FollowsThePlayerThatPlays) {
    NowPlaying n;
    n.media.setStatus("a", PlaybackStatus::playing);
    n.media.setStatus("b", PlaybackStatus::playing);
    n.w.frames(1);
    EXPECT_EQ(n.widget->player, "b");
    n.media.setStatus("a", PlaybackStatus::paused);
    n.media.setStatus("a", PlaybackStatus::playing);
    n.w.frames(1);
    EXPECT_EQ(n.widget->player, "a");
    n.media.setStatus("a", PlaybackStatus::paused);
    n.media.setStatus("b", PlaybackStatus::paused);
    n.media.setStatus("c", PlaybackStatus::stopped);
    n.w.frames(1);
    EXPECT_EQ(n.widget->player, "b") << "the one that played last, not the one that came last";
    n.media.setStatus("b", std::nullopt);
    n.media.setStatus("a", std::nullopt);
    n.w.frames(1);
    EXPECT_EQ(n.widget->player, "c");
    n.media.setStatus("c", std::nullopt);
    n.w.frames(1);
    EXPECT_EQ(n.shown(n.title), "No player");
}

TEST(MediaWidget, ControlsActOnTheFollowedPlayerWhereItAllows) {
    NowPlaying n;
    n.media.setStatus("radio", PlaybackStatus::paused);
    n.w.frames(1);
    n.w.tap(*n.playPause);
    n.w.tap(*n.next);
    n.w.tap(*n.previous);
    EXPECT_EQ(n.mediaEvents(),
              (std::vector<std::string>{"media: play-pause radio", "media: next radio",
                                        "media: previous radio"}));
    // A press released away from the control sends nothing.
    n.w.engine->press(*n.next);
    n.w.frames(1);
    n.w.engine->release(false);
    n.w.frames(1);
    EXPECT_EQ(n.mediaEvents().size(), 3u);
}

}  // namespace
}  // namespace cruscotto
