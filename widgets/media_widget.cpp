/*
 * Shows the state of the followed media player and sends it commands. Each frame update() picks
 * the player and calls show() for names, state and controls only when the service's revision or
 * the followed player has changed, while showTime() checks the clock and the bar by itself.
 * start() must run first, because it measures the bar that showTime() later scales. control() and
 * allows() look the player up again on each call.
 */
#include "widgets/media_widget.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene.hpp"
#include "engine/text_fit.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

namespace {

// "3:07", "1:02:03".
std::string clockText(long long seconds) {
    // 3723 seconds give 1 hour, 62 % 60 = 2 minutes and 3 seconds.
    const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    std::string out =
        h ? numbers::integer(h) + ":" + numbers::fixed(int(m), "00") : numbers::integer(m);
    return out + ":" + numbers::fixed(int(s), "00");
}

// -1 marks a time that is not known. Rounding down keeps 59.9 at 59 until the full second is
// reached.
long long wholeSeconds(double s) { return s < 0 ? -1 : (long long)std::floor(s); }

}  // namespace

void MediaWidget::describe(Fields& f) {
    f("player", player);
    f("status", status);
    f("artist", artist);
    f("title", title);
    f("nameText", nameText);
    f("titleText", titleText);
    f("artistText", artistText);
    f("timeText", timeText);
    f("progress", progress);
    f("progressTrack", progressTrack);
    f("playPauseGlyph", playPauseGlyph);
    f("previousGlyph", previousGlyph);
    f("nextGlyph", nextGlyph);
    f("playTexture", playTexture);
    f("pauseTexture", pauseTexture);
    f("litColor", litColor);
    f("dimColor", dimColor);
}

void MediaWidget::start() {
    // The scene's bar is centred on its position, so its left edge lies half a width to the left:
    // x 0 and width 2 give -1. Both values are taken before showTime() changes them.
    if (progress) {
        progressWidth_ = progress->localScale().x;
        progressLeft_ = progress->localPosition().x - progressWidth_ / 2;
    }
    show(nullptr);
}

void MediaWidget::update() {
    MediaPlayers* media = services().mediaIn;
    const MediaPlayer* p = media ? followedPlayer(media->players()) : nullptr;
    // Compared in place: a steady frame allocates nothing.
    const bool other = p ? p->id != followedId_ : !followedId_.empty();
    // The revision alone is not enough: the choice of player is checked too. revision_ starts at
    // the highest value, so the first frame normally shows the player.
    if (media && (media->revision() != revision_ || other)) {
        revision_ = media->revision();
        followedId_ = p ? p->id : std::string();
        show(p);
    }
    // Runs every frame, as the position is tracked apart from the revision.
    showTime(p);
}

void MediaWidget::show(const MediaPlayer* p) {
    player = p ? p->name : "";
    status = p ? std::string(statusName(p->status)) : "";
    artist = p ? p->artist : "";
    title = p ? p->title : "";
    setText(nameText, player);
    setText(titleText, p ? title : std::string(noPlayer));
    // Without a place of its own the name follows the artist.
    const bool withName = !nameText && !player.empty();
    // With no nameText, artist "A" and player "B" give "A · B"; without an artist only "B" is
    // left, with no separator.
    setText(artistText,
            artist + (withName && !artist.empty() ? " \u00b7 " : "") + (withName ? player : ""));
    const bool playing = p && p->status == PlaybackStatus::playing;
    if (playPauseGlyph) {
        if (auto* r = playPauseGlyph->renderer()) {
            const TextureRef& t = playing ? pauseTexture : playTexture;
            // An unset texture leaves the glyph's present picture in place.
            if (t) r->material.mainTexture = t;
        }
    }
    light(playPauseGlyph, allows(MediaAction::playPause));
    light(previousGlyph, allows(MediaAction::previous));
    light(nextGlyph, allows(MediaAction::next));
}

void MediaWidget::showTime(const MediaPlayer* p) {
    const long long at = p ? wholeSeconds(p->positionSeconds) : -1;
    const long long length = p ? wholeSeconds(p->lengthSeconds) : -1;
    // The shown values start at -2, which wholeSeconds() does not give for an unknown time, so the
    // first call gets past this line and clears the text and hides the bar.
    if (at == shownPosition_ && length == shownLength_) return;
    shownPosition_ = at;
    shownLength_ = length;
    std::string text;
    if (at >= 0) text = clockText(at);
    // A length of 0 counts as unknown. Position 65 and length 200 give "1:05 / 3:20".
    if (length > 0) text += (text.empty() ? "" : " / ") + clockText(length);
    setText(timeText, text);
    const bool known = at >= 0 && length > 0;
    if (progressTrack) progressTrack->setActive(known);
    if (!progress) return;
    progress->setActive(known);
    if (!known) return;
    // A reported position beyond the length fills the bar and no more.
    const float share = std::clamp(float(at) / float(length), 0.0f, 1.0f);
    // The small minimum keeps the scale above zero at the start of a track.
    const float width = std::max(progressWidth_ * share, 1e-4f);
    Vec3 s = progress->localScale(), pos = progress->localPosition();
    s.x = width;
    // Moving the centre along with the width holds the left edge still: left -1, full width 2 and
    // a quarter played give width 0.5 and x -0.75.
    pos.x = progressLeft_ + width / 2;
    progress->setLocalScale(s);
    progress->setLocalPosition(pos);
}

// Fitted to the place the scene gives it, cut with an ellipsis: a title never runs out of the
// panel.
void MediaWidget::setText(SceneObject* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->textMesh()) setFittedText(*t, text, true);
}

void MediaWidget::light(SceneObject* glyph, bool lit) {
    if (!glyph) return;
    if (auto* r = glyph->renderer()) r->material.color = lit ? litColor : dimColor;
}

bool MediaWidget::allows(MediaAction action) const {
    MediaPlayers* media = services().mediaIn;
    const MediaPlayer* p = media ? followedPlayer(media->players()) : nullptr;
    if (!p) return false;
    switch (action) {
        case MediaAction::playPause:
            return p->canPlayPause;
        case MediaAction::next:
            return p->canGoNext;
        case MediaAction::previous:
            // Leaves the switch for the last return, so the function also returns a value after
            // it.
            break;
    }
    return p->canGoPrevious;
}

bool MediaWidget::control(MediaAction action) {
    if (!allows(action)) return false;
    // allows() has just found both the service and a followed player, so neither pointer is tested
    // again.
    const MediaPlayer* p = followedPlayer(services().mediaIn->players());
    services().mediaIn->send(p->id, action);
    return true;
}

}  // namespace cruscotto
