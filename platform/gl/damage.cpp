#include "platform/gl/damage.hpp"

#include <algorithm>
#include <limits>

namespace cruscotto {

PixelRect PixelRect::united(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::clipped(const PixelRect& b) const {
    PixelRect r{std::max(x0, b.x0), std::max(y0, b.y0), std::min(x1, b.x1), std::min(y1, b.y1)};
    return r.empty() ? PixelRect{} : r;
}

void Damage::add(PixelRect r) {
    if (r.empty()) return;
    push(r);
    // Past the capacity, the pair whose join covers the fewest pixels that neither covered.
    while (count_ > capacity) {
        int bestI = 0, bestJ = 1;
        std::int64_t least = std::numeric_limits<std::int64_t>::max();
        for (int i = 0; i < count_; ++i)
            for (int j = i + 1; j < count_; ++j) {
                const std::int64_t waste =
                    rects_[i].united(rects_[j]).area() - rects_[i].area() - rects_[j].area();
                if (waste < least) least = waste, bestI = i, bestJ = j;
            }
        const PixelRect joined = rects_[bestI].united(rects_[bestJ]);
        rects_[bestJ] = rects_[--count_];
        rects_[bestI] = rects_[--count_];
        push(joined);
    }
}

void Damage::add(const Damage& other) {
    for (const PixelRect& r : other) add(r);
}

// Joins r with every rectangle it overlaps so much that the join covers no more than the two
// did (counting the overlap twice), again and again; two that barely touch stay apart, as each
// is drawn from nothing their shared pixels come out the same either way.
void Damage::push(PixelRect r) {
    for (int i = 0; i < count_;) {
        if (rects_[i].contains(r)) return;
        if (rects_[i].intersects(r) && rects_[i].united(r).area() <= rects_[i].area() + r.area()) {
            r = r.united(rects_[i]);
            rects_[i] = rects_[--count_];
            i = 0;
        } else {
            ++i;
        }
    }
    rects_[count_++] = r;
}

std::int64_t Damage::area() const {
    std::int64_t a = 0;
    for (const PixelRect& r : *this) a += r.area();
    return a;
}

bool Damage::intersects(const PixelRect& r) const {
    for (const PixelRect& d : *this)
        if (d.intersects(r)) return true;
    return false;
}

bool Damage::contains(const PixelRect& r) const {
    for (const PixelRect& d : *this)
        if (d.contains(r)) return true;
    return r.empty();
}

Damage Damage::mirrored(int width) const {
    Damage m = *this;
    for (int i = 0; i < count_; ++i) {
        PixelRect& r = m.rects_[std::size_t(i)];
        r = {width - r.x1, r.y0, width - r.x0, r.y1};
    }
    return m;
}

}  // namespace cruscotto
