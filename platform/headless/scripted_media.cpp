/*
 * Keeps a list of players that the script changes by id and the frame time moves along. Script
 * changes raise revision_, while a position moved by advance does not. Controls are only logged:
 * send leaves the player's status as it was.
 */
#include "platform/headless/scripted_media.hpp"

#include <algorithm>

namespace cruscotto {

// The pointer leads into players_, so it holds only until a player is added or removed.
MediaPlayer* ScriptedMedia::find(const std::string& id) {
    auto it = std::find_if(players_.begin(), players_.end(),
                           [&](const MediaPlayer& p) { return p.id == id; });
    return it == players_.end() ? nullptr : &*it;
}

void ScriptedMedia::setStatus(const std::string& id, std::optional<PlaybackStatus> status) {
    ++revision_;
    MediaPlayer* p = find(id);
    if (!status) {
        std::erase_if(players_, [&](const MediaPlayer& q) { return q.id == id; });
        return;
    }
    if (!p) {
        MediaPlayer fresh;
        fresh.id = fresh.name = id;
        fresh.canPlayPause = fresh.canGoNext = fresh.canGoPrevious = true;
        fresh.seenSince = ++order_;
        players_.push_back(std::move(fresh));
        p = &players_.back();
    }
    const bool was = p->status == PlaybackStatus::playing;
    const bool is = *status == PlaybackStatus::playing;
    // One counter stamps arrivals, starts and stops, so stamps compare across players: a start at
    // 4 came before another player's stop at 5. Repeating a status stamps nothing.
    if (is && !was) p->playingSince = ++order_;
    if (was && !is) p->playedUntil = ++order_;
    p->status = *status;
}

bool ScriptedMedia::setTrack(const std::string& id, std::string artist, std::string title) {
    MediaPlayer* p = find(id);
    if (!p) return false;
    ++revision_;
    p->artist = std::move(artist);
    p->title = std::move(title);
    // Negative means unknown, and advance leaves such a position alone.
    p->positionSeconds = p->lengthSeconds = -1;
    return true;
}

bool ScriptedMedia::setPosition(const std::string& id, double seconds, double lengthSeconds) {
    MediaPlayer* p = find(id);
    if (!p) return false;
    ++revision_;
    p->positionSeconds = seconds;
    p->lengthSeconds = lengthSeconds;
    return true;
}

void ScriptedMedia::advance(double seconds) {
    for (MediaPlayer& p : players_) {
        if (p.status != PlaybackStatus::playing || p.positionSeconds < 0) continue;
        p.positionSeconds += seconds;
        // Stops at the end of a known length: 199.5 of 200 advanced by 1 gives 200.
        if (p.lengthSeconds >= 0) p.positionSeconds = std::min(p.positionSeconds, p.lengthSeconds);
    }
}

void ScriptedMedia::send(const std::string& id, MediaAction action) {
    events_.emit("media: " + std::string(actionName(action)) + " " + id);
}

}  // namespace cruscotto
