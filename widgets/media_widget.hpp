#pragma once
// Now playing: follows the media player that plays (platform/media_players.hpp) and shows its
// name, the artist and the title, its state and, where it reports them, where the track stands
// and how long it is; its controls (widgets/media_button.hpp) act on that player, each only
// where the player allows it. With no player it says so in one line. The texts change at most
// once a second while a track plays.
#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "platform/media_players.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

class MediaWidget : public Component {
public:
    static constexpr std::string_view kind = "MediaWidget";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    // Sends the action to the followed player when it allows it; whether it was sent.
    bool control(MediaAction action);
    // Whether the followed player allows it (none: no).
    bool allows(MediaAction action) const;

    // What is shown: the followed player's name, "Playing", "Paused" or "Stopped" (empty with no
    // player), the artist and the title.
    std::string player, status, artist, title;

    // The scene's parts, all optional. Without nameText the name follows the artist.
    SceneObject* nameText = nullptr;
    SceneObject* titleText = nullptr;
    SceneObject* artistText = nullptr;
    SceneObject* timeText = nullptr;
    // A thin bar whose scene width is the whole track; it shows the part played, over
    // progressTrack, both where the length is known.
    SceneObject* progress = nullptr;
    SceneObject* progressTrack = nullptr;
    SceneObject* playPauseGlyph = nullptr;
    SceneObject* previousGlyph = nullptr;
    SceneObject* nextGlyph = nullptr;
    TextureRef playTexture, pauseTexture;
    Color litColor{0.42f, 0.86f, 1.0f, 1};
    Color dimColor{0.25f, 0.29f, 0.34f, 1};

    static constexpr std::string_view noPlayer = "No player";

private:
    void show(const MediaPlayer* p);
    void showTime(const MediaPlayer* p);
    void setText(SceneObject* o, const std::string& text);
    void light(SceneObject* glyph, bool lit);

    std::string followedId_;
    std::uint64_t revision_ = ~std::uint64_t(0);
    // Whole seconds shown, so the texts change once a second at most.
    long long shownPosition_ = -2, shownLength_ = -2;
    float progressLeft_ = 0, progressWidth_ = 0;
};

}  // namespace cruscotto
