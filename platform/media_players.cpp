/*
 * Picks the player to follow in one pass, keeping the highest rank.
 */
#include "platform/media_players.hpp"

#include <tuple>

namespace cruscotto {

const MediaPlayer* followedPlayer(const std::vector<MediaPlayer>& players) {
    const MediaPlayer* best = nullptr;
    auto rank = [](const MediaPlayer& p) {
        const bool playing = p.status == PlaybackStatus::playing;
        // Tuples compare left to right, so any playing player beats one that isn't; on a full tie
        // the earlier in the list stays.
        return std::tuple(playing, playing ? p.playingSince : p.playedUntil, p.seenSince);
    };
    for (const MediaPlayer& p : players)
        if (!best || rank(*best) < rank(p)) best = &p;
    return best;
}

}  // namespace cruscotto
