#pragma once
// Finds what changed on the screen from one drawn frame to the next: each drawn part (a mesh, a
// text, a control) is noted every frame with where it shows and everything that decides its
// pixels; one that moved, changed, came or went damages its old and its new place. Runs without
// a GL context.
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gl/damage.hpp"

namespace cruscotto {

// What decides a part's pixels besides its place: matrices, colours, texture and layout
// revisions. Compared bit for bit, so a NaN equals itself.
struct PartLook {
    std::array<float, 32> values{};
    std::array<std::uint64_t, 4> keys{};
    bool operator==(const PartLook& o) const {
        return std::memcmp(values.data(), o.values.data(), sizeof values) == 0 && keys == o.keys;
    }
};

class DamageTracker {
public:
    // A new frame on a screen of this size; a new size damages all of it.
    void begin(int width, int height);
    // A part as drawn this frame: place empty when it is not drawn (inactive, culled, hidden).
    void note(const void* part, const PixelRect& place, const PartLook& look);
    // Parts not noted since begin() are gone: their places are damaged.
    void end();
    // Everything is to be shown anew (the light or the window changed).
    void damageAll();
    // This place is to be shown anew though no part noted there changed (a font atlas did).
    void damage(const PixelRect& r) { damage_.add(r.clipped(screen())); }

    // What changed since the frame before, within the screen.
    const Damage& damage() const { return damage_; }
    PixelRect screen() const { return {0, 0, width_, height_}; }
    std::size_t parts() const { return parts_.size(); }

private:
    struct Part {
        std::uint64_t frame = 0;
        PixelRect place;
        PartLook look;
    };

    std::unordered_map<const void*, Part> parts_;
    std::vector<std::pair<const void*, Part*>> sequence_;  // in the order last noted
    std::size_t noted_ = 0, lookups_ = 0;
    Damage damage_;
    std::uint64_t frame_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace cruscotto
