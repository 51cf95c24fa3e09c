/*
 * Folds one D-Bus property at a time into a PlayerState, for MPRIS players and for BlueZ ones.
 * applyMpris and applyBluez choose by property name and read the value through small helpers that
 * check its GVariant type before taking it out. The position is kept as a reading plus the time it
 * was taken, and positionAt works out the present one from status and rate. So settle must run
 * before either of those changes, or the time already played would be counted under the new one.
 */
#include "platform/dbus/player_properties.hpp"

#include <cmath>
#include <string_view>

namespace cruscotto::dbus {

namespace {

std::optional<std::string> text(GVariant* v) {
    if (!g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) return std::nullopt;
    return std::string(g_variant_get_string(v, nullptr));
}

std::optional<bool> flag(GVariant* v) {
    if (!g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) return std::nullopt;
    return g_variant_get_boolean(v) != 0;
}

// Any integer type, as players differ on mpris:length (x or t) and BlueZ sends u.
std::optional<double> number(GVariant* v) {
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT64)) return double(g_variant_get_int64(v));
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT64)) return double(g_variant_get_uint64(v));
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) return double(g_variant_get_int32(v));
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) return double(g_variant_get_uint32(v));
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) return g_variant_get_double(v);
    return std::nullopt;
}

// A string, or the first of a list of strings (xesam:artist is a list).
std::string firstText(GVariant* v) {
    if (auto t = text(v)) return *t;
    // An empty array has no child 0 to fetch, so it yields empty text.
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING_ARRAY) && g_variant_n_children(v) > 0) {
        // The child comes with a reference of its own, so its text is copied before the unref.
        GVariant* first = g_variant_get_child_value(v, 0);
        std::string out = g_variant_get_string(first, nullptr);
        g_variant_unref(first);
        return out;
    }
    return {};
}

// A length or position in a unit per second; negative and absurd values are unknown.
double seconds(GVariant* v, double perSecond) {
    auto n = number(v);
    // Written as !(n >= 0) so that NaN is refused too. The upper bound is 1e7 seconds in either
    // unit; an MPRIS length of 215000000 with perSecond 1e6 gives 215.
    if (!n || !(*n >= 0) || *n > 1e7 * perSecond) return -1;
    return *n / perSecond;
}

// Title, artist and length from a metadata dictionary (a{sv}).
template <class Apply>
void eachEntry(GVariant* dict, Apply apply) {
    if (!g_variant_is_of_type(dict, G_VARIANT_TYPE_VARDICT)) return;
    GVariantIter it;
    g_variant_iter_init(&it, dict);
    const char* key = nullptr;
    GVariant* value = nullptr;
    // The & borrows the key from the dictionary, while v hands over a new reference to each value,
    // hence the unref below. apply must copy whatever it keeps.
    while (g_variant_iter_next(&it, "{&sv}", &key, &value)) {
        apply(std::string_view(key), value);
        g_variant_unref(value);
    }
}

// Seeking counts as playing, so the position keeps advancing; any unlisted word means stopped.
PlaybackStatus statusOf(std::string_view s) {
    if (s == "Playing" || s == "playing" || s == "forward-seek" || s == "reverse-seek")
        return PlaybackStatus::playing;
    if (s == "Paused" || s == "paused") return PlaybackStatus::paused;
    return PlaybackStatus::stopped;
}

}  // namespace

// Read 30 at stamp 100, playing at rate 1.5, the position at 110 is 45, or 40 if the track is 40
// long. An unknown length sets no cap, and a negative rate runs back no further than 0.
double PlayerState::positionAt(double now) const {
    if (position < 0) return -1;
    double at = position;
    if (shown.status == PlaybackStatus::playing) at += (now - stamp) * rate;
    if (shown.lengthSeconds >= 0) at = std::min(at, shown.lengthSeconds);
    return std::max(at, 0.0);
}

void PlayerState::settle(double now) {
    position = positionAt(now);
    stamp = now;
}

void applyMpris(PlayerState& p, const char* name, GVariant* value, double now) {
    const std::string_view n(name);
    MediaPlayer& s = p.shown;
    if (n == "Identity") {
        if (auto t = text(value); t && !t->empty()) s.name = *t;
    } else if (n == "PlaybackStatus") {
        if (auto t = text(value)) {
            // Time played so far is banked under the old status; otherwise a pause would jump back
            // to the last reading.
            p.settle(now);
            s.status = statusOf(*t);
            p.positionStale = true;
        }
    } else if (n == "Rate") {
        // An infinite or NaN rate would spoil every position computed from it, so the old rate
        // stays.
        if (auto r = number(value); r && std::isfinite(*r)) {
            p.settle(now);
            p.rate = *r;
        }
    } else if (n == "Position") {
        p.position = seconds(value, 1e6);
        p.stamp = now;
    } else if (n == "Metadata") {
        // The dictionary describes the whole track, so keys it lacks must not keep the previous
        // track's values.
        s.title.clear();
        s.artist.clear();
        s.lengthSeconds = -1;
        eachEntry(value, [&](std::string_view key, GVariant* v) {
            if (key == "xesam:title") s.title = firstText(v);
            if (key == "xesam:artist") s.artist = firstText(v);
            if (key == "mpris:length") s.lengthSeconds = seconds(v, 1e6);
        });
        p.positionStale = true;
    } else if (auto b = flag(value)) {
        if (n == "CanPlay") p.canPlay = *b;
        if (n == "CanPause") p.canPause = *b;
        if (n == "CanGoNext") p.canNext = *b;
        if (n == "CanGoPrevious") p.canPrevious = *b;
        if (n == "CanControl") p.canControl = *b;
    }
    // A playing player's play/pause pauses it; any other's plays it.
    const bool playing = s.status == PlaybackStatus::playing;
    // Worked out after every property, since the status and the permissions may arrive in any
    // order.
    s.canPlayPause = p.canControl && (playing ? p.canPause : p.canPlay);
    s.canGoNext = p.canControl && p.canNext;
    s.canGoPrevious = p.canControl && p.canPrevious;
}

void applyBluez(PlayerState& p, const char* name, GVariant* value, double now) {
    const std::string_view n(name);
    MediaPlayer& s = p.shown;
    if (n == "Name") {
        if (auto t = text(value); t && !t->empty()) s.name = *t;
    } else if (n == "Status") {
        if (auto t = text(value)) {
            p.settle(now);
            s.status = statusOf(*t);
        }
    } else if (n == "Position") {
        // BlueZ counts in milliseconds where MPRIS uses microseconds: 215000 here is 215 seconds.
        p.position = seconds(value, 1e3);
        p.stamp = now;
    } else if (n == "Track") {
        s.title.clear();
        s.artist.clear();
        s.lengthSeconds = -1;
        eachEntry(value, [&](std::string_view key, GVariant* v) {
            if (key == "Title") s.title = firstText(v);
            if (key == "Artist") s.artist = firstText(v);
            if (key == "Duration") s.lengthSeconds = seconds(v, 1e3);
        });
    }
}

}  // namespace cruscotto::dbus
