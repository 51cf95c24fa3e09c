#include "platform/media_players.hpp"

#include <tuple>

namespace cruscotto {

const MediaPlayer* followedPlayer(const std::vector<MediaPlayer>& players) {
    const MediaPlayer* best = nullptr;
    auto rank = [](const MediaPlayer& p) {
        return std::tuple(p.status == PlaybackStatus::playing, p.playingSince, p.seenSince);
    };
    for (const MediaPlayer& p : players)
        if (!best || rank(*best) < rank(p)) best = &p;
    return best;
}

}  // namespace cruscotto
