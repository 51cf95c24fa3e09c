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

// The pair whose join covers the fewest pixels that neither covered (i < j), and how many.
void Damage::joinClosest(int& bestI, int& bestJ, std::int64_t& least) const {
    bestI = 0, bestJ = 1;
    least = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < count_; ++i)
        for (int j = i + 1; j < count_; ++j) {
            const std::int64_t waste =
                rects_[i].united(rects_[j]).area() - rects_[i].area() - rects_[j].area();
            if (waste < least) least = waste, bestI = i, bestJ = j;
        }
}

void Damage::join(int i, int j) {
    const PixelRect joined = rects_[i].united(rects_[j]);
    rects_[j] = rects_[--count_];
    rects_[i] = rects_[--count_];
    push(joined);
}

void Damage::add(PixelRect r) {
    if (r.empty()) return;
    push(r);
    while (count_ > capacity) {
        int i = 0, j = 1;
        std::int64_t waste = 0;
        joinClosest(i, j, waste);
        join(i, j);
    }
}

void Damage::reduce(int most) {
    while (count_ > 1) {
        // Rectangles drawn in one pass must not overlap: what is blended would be blended twice.
        int i = 0, j = 1;
        bool overlap = false;
        for (int a = 0; a < count_ && !overlap; ++a)
            for (int b = a + 1; b < count_ && !overlap; ++b)
                if (rects_[a].intersects(rects_[b])) i = a, j = b, overlap = true;
        std::int64_t waste = 0;
        if (!overlap) {
            joinClosest(i, j, waste);
            if (count_ <= most && waste * 4 > rects_[i].area() + rects_[j].area()) return;
        }
        join(i, j);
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
