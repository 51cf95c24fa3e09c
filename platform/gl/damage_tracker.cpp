#include "platform/gl/damage_tracker.hpp"

namespace cruscotto {

void DamageTracker::begin(int width, int height) {
    ++frame_;
    noted_ = 0;
    lookups_ = 0;
    damage_.clear();
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        damageAll();
    }
    // Once a scene has grown, its parts are noted without allocating.
    if (parts_.bucket_count() < 1024) parts_.reserve(1024);
}

void DamageTracker::note(const void* part, const PixelRect& place, const PartLook& look) {
    // Parts come in the same order frame after frame: each is found where it stood last time,
    // and looked up by its address only after something came or went before it.
    bool added = false;
    Part* found = nullptr;
    if (noted_ < sequence_.size() && sequence_[noted_].first == part) {
        found = sequence_[noted_].second;
    } else {
        auto [it, inserted] = parts_.try_emplace(part);
        added = inserted;
        found = &it->second;
        ++lookups_;
        if (noted_ < sequence_.size())
            sequence_[noted_] = {part, found};
        else
            sequence_.emplace_back(part, found);
    }
    ++noted_;
    Part& p = *found;
    p.frame = frame_;
    if (added) {
        damage(place);
    } else if (!(p.place == place) || (!place.empty() && !(p.look == look))) {
        damage(p.place);
        damage(place);
    }
    p.place = place;
    p.look = look;
}

void DamageTracker::end() {
    // The same parts in the same order as last time, none new: none can be gone either.
    const bool same = lookups_ == 0 && noted_ == sequence_.size();
    sequence_.resize(noted_);
    noted_ = 0;
    lookups_ = 0;
    if (same && parts_.size() == sequence_.size()) return;
    for (auto it = parts_.begin(); it != parts_.end();) {
        if (it->second.frame == frame_) {
            ++it;
            continue;
        }
        damage(it->second.place);
        it = parts_.erase(it);
    }
}

void DamageTracker::damageAll() {
    damage_.clear();
    damage_.add(screen());
}

}  // namespace cruscotto
