#pragma once
// The part of the screen that changed between two frames, as a few pixel rectangles: what the
// renderer draws again and what the window shows anew. Rectangles that overlap much are joined;
// past the capacity, the two whose join wastes least are. Runs without a GL context.
#include <array>
#include <cstdint>

namespace cruscotto {

// Pixels, origin bottom left; x1 and y1 lie just past the last column and row.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    std::int64_t area() const { return empty() ? 0 : std::int64_t(x1 - x0) * (y1 - y0); }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool intersects(const PixelRect& o) const {
        return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    bool contains(const PixelRect& o) const {
        return o.empty() || (x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1);
    }
    PixelRect united(const PixelRect& o) const;
    PixelRect clipped(const PixelRect& bounds) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class Damage {
public:
    static constexpr int capacity = 6;

    void clear() { count_ = 0; }
    void add(PixelRect r);
    void add(const Damage& other);
    // Joins rectangles until none overlap, then each time the pair whose join covers the fewest
    // pixels that neither covered, while more than most are left and then while such a join
    // adds no more than a quarter of the pixels the pair covers: a pass and a copy to the screen
    // each cost more than a few pixels drawn again.
    void reduce(int most);

    bool empty() const { return count_ == 0; }
    // Pixels covered, an overlap counted for each rectangle that has it.
    std::int64_t area() const;
    bool intersects(const PixelRect& r) const;
    bool contains(const PixelRect& r) const;
    int size() const { return count_; }
    const PixelRect* begin() const { return rects_.data(); }
    const PixelRect* end() const { return rects_.data() + count_; }
    // The same pixels in a picture of this width mirrored left to right.
    Damage mirrored(int width) const;

private:
    void push(PixelRect r);
    void joinClosest(int& i, int& j, std::int64_t& waste) const;
    void join(int i, int j);
    std::array<PixelRect, capacity + 1> rects_{};
    int count_ = 0;
};

}  // namespace cruscotto
