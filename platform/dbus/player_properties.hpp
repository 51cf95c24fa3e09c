#pragma once
// What a D-Bus media player's properties say, read from their GVariant values: MPRIS's
// org.mpris.MediaPlayer2.Player and BlueZ's org.bluez.MediaPlayer1. A value of the wrong type is
// ignored, as if the player had not sent it.
#include <gio/gio.h>

#include <optional>
#include <string>

#include "platform/media_players.hpp"

namespace cruscotto::dbus {

// A player as the bus thread keeps it: what it reports, and where its position stood when read.
struct PlayerState {
    MediaPlayer shown;
    double position = -1;  // seconds, at stamp; negative: unknown
    double stamp = 0;      // steady clock seconds
    double rate = 1;
    // The track or the playback state changed: the position is read anew.
    bool positionStale = false;
    // What MPRIS says the player allows; shown's controls follow from them and the state.
    bool canPlay = false, canPause = false, canNext = false, canPrevious = false;
    bool canControl = true;

    // Where the track stands at the steady clock's now.
    double positionAt(double now) const;
    // Freezes the position where it stands now (before the state or the rate changes).
    void settle(double now);
};

// One property of org.mpris.MediaPlayer2.Player (or Identity of org.mpris.MediaPlayer2).
void applyMpris(PlayerState& p, const char* name, GVariant* value, double now);
// One property of org.bluez.MediaPlayer1.
void applyBluez(PlayerState& p, const char* name, GVariant* value, double now);

}  // namespace cruscotto::dbus
