#pragma once
// Media players over D-Bus, with GDBus on a thread and main-loop context of its own: every MPRIS
// player (org.mpris.MediaPlayer2.*) on the session bus, and the phone's player that BlueZ
// exports over Bluetooth (org.bluez.MediaPlayer1) on the system bus. What the players report
// comes with their PropertiesChanged signals and is handed over in poll(). MPRIS does not signal
// the position: it is read when the track or the playback state changes and on Seeked, and
// moved on from the playback rate in between, never polled. Controls go out only where the
// player allows them (CanPlay, CanPause, CanGoNext, CanGoPrevious; BlueZ says nothing, so its
// players may do all). A bus that cannot be reached is logged once and left alone.
#include <memory>
#include <string>

#include "platform/log.hpp"
#include "platform/media_players.hpp"

namespace cruscotto {

class DbusMedia final : public MediaPlayers {
public:
    // A bus by its address; empty: the user's session bus or the machine's system bus, as the
    // environment names them; "none": not looked at.
    struct Buses {
        std::string session;
        std::string system;
    };
    DbusMedia(Buses buses, Log& log);
    // Stops the bus thread; controls still on their way are dropped.
    ~DbusMedia() override;
    DbusMedia(const DbusMedia&) = delete;
    DbusMedia& operator=(const DbusMedia&) = delete;

    void poll() override;
    const std::vector<MediaPlayer>& players() const override { return players_; }
    std::uint64_t revision() const override { return revision_; }
    void send(const std::string& id, MediaAction action) override;

    // Tests: the players the bus thread knows of now (taken in by the next poll).
    std::vector<MediaPlayer> playersNow();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    Log& log_;
    std::vector<MediaPlayer> players_;
    std::uint64_t revision_ = 0;
};

}  // namespace cruscotto
