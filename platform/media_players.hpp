#pragma once
// The media players the device can see and steer: desktop players, the phone over Bluetooth.
// What a player reports arrives off the frame and is taken in by poll(), once a frame on the
// main thread, as HTTP replies are; a control is sent and returns at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cruscotto {

enum class PlaybackStatus { playing, paused, stopped };

inline std::string_view statusName(PlaybackStatus s) {
    switch (s) {
        case PlaybackStatus::playing:
            return "Playing";
        case PlaybackStatus::paused:
            return "Paused";
        case PlaybackStatus::stopped:
            break;
    }
    return "Stopped";
}

enum class MediaAction { playPause, next, previous };

inline std::string_view actionName(MediaAction a) {
    switch (a) {
        case MediaAction::playPause:
            return "play-pause";
        case MediaAction::next:
            return "next";
        case MediaAction::previous:
            break;
    }
    return "previous";
}

struct MediaPlayer {
    // Stable while the player is there (its bus name, its object path).
    std::string id;
    // What the player calls itself, for the user.
    std::string name;
    PlaybackStatus status = PlaybackStatus::stopped;
    std::string artist, title;
    // Seconds into the track, as of the poll that handed it over; negative where unknown.
    double positionSeconds = -1;
    double lengthSeconds = -1;
    // What the player lets us do.
    bool canPlayPause = false, canGoNext = false, canGoPrevious = false;
    // Larger: later. When it last began to play and last stopped playing (0: not since it
    // came), and when it came.
    std::uint64_t playingSince = 0;
    std::uint64_t playedUntil = 0;
    std::uint64_t seenSince = 0;
};

class MediaPlayers {
public:
    virtual ~MediaPlayers() = default;
    // Main thread, once a frame: takes in what changed since the last call.
    virtual void poll() = 0;
    // The players there as of the last poll.
    virtual const std::vector<MediaPlayer>& players() const = 0;
    // Counts up whenever players() changed in a poll (the position advancing between reads of
    // it does not count).
    virtual std::uint64_t revision() const = 0;
    // Asks the player to act; the change, if it makes one, comes back through poll().
    virtual void send(const std::string& id, MediaAction action) = 0;
};

// The player to follow: the one playing (the latest to start, when several play), else the one
// that played last, else the one that came last. None when there is none.
const MediaPlayer* followedPlayer(const std::vector<MediaPlayer>& players);

}  // namespace cruscotto
