#pragma once
// Media players of the headless runtime: the script says what each reports and when it goes;
// every one can do everything, and each control sent is a "media: ACTION ID" event. A playing
// player's position moves on with frame time.
#include <optional>

#include "platform/headless/event_log.hpp"
#include "platform/media_players.hpp"

namespace cruscotto {

class ScriptedMedia final : public MediaPlayers {
public:
    explicit ScriptedMedia(EventLog& events) : events_(events) {}

    // A player comes with its first status and keeps its place; none: it goes.
    void setStatus(const std::string& id, std::optional<PlaybackStatus> status);
    // A new track: its position and length are unknown until given. False: no such player.
    bool setTrack(const std::string& id, std::string artist, std::string title);
    bool setPosition(const std::string& id, double seconds, double lengthSeconds);
    void advance(double seconds);

    void poll() override {}
    const std::vector<MediaPlayer>& players() const override { return players_; }
    std::uint64_t revision() const override { return revision_; }
    void send(const std::string& id, MediaAction action) override;

private:
    MediaPlayer* find(const std::string& id);

    EventLog& events_;
    std::vector<MediaPlayer> players_;
    std::uint64_t revision_ = 0;
    std::uint64_t order_ = 0;
};

}  // namespace cruscotto
