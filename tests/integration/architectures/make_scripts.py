#!/usr/bin/env python3
"""Writes the headless scripts whose output must be the same bytes on every architecture:
the carousel's easing, ambient colours and clock hands, and a drive of four minutes through a
town with the error of a real receiver. Usage: make_scripts.py OUTDIR. The same files every
time: the noise comes from a seeded generator of our own, not Python's."""
import math
import os
import sys

FRAME = 1 / 60


class Noise:
    """xorshift64*: the same numbers on every machine and Python version."""

    def __init__(self, seed):
        self.state = seed

    def uniform(self):
        x = self.state
        x ^= (x >> 12)
        x ^= (x << 25) & 0xFFFFFFFFFFFFFFFF
        x ^= (x >> 27)
        self.state = x
        return ((x * 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF) / 2.0**64

    def gauss(self):
        u1, u2 = max(self.uniform(), 1e-12), self.uniform()
        return math.sqrt(-2 * math.log(u1)) * math.cos(2 * math.pi * u2)


def carousel():
    lines = ["# Page steps forward and back, each eased over the frames after it."]
    lines.append("frame")
    for button, frames in [("ForwardButton", 120), ("ForwardButton", 40), ("ForwardButton", 200),
                           ("RewindButton", 90), ("RewindButton", 150)]:
        lines += [f"press {button}", "frame", "release"]
        for _ in range(frames):
            lines += ["frame", "print AppGear"]
        lines += ["field AppGear CameraAnimator nextAngle", "digit DIGIT_PAGE_NUM"]
    lines.append("settings")
    return lines


def look():
    lines = ["# The ambient colour under the finger across the lower half, and the clock's hands."]
    lines += ["clock 2024-03-09 13:47:21 +01:00", "frame"]
    for x in range(0, 1281, 7):
        lines += [f"pointer {x} {100 + x % 250}", "frame", "ambient"]
    lines += ["pointer 640 600", "dt 0.5"]
    for _ in range(240):
        lines += ["frame", "print HourHand", "print MinuteHand", "print SecondHand"]
    lines += ["clock 2024-12-31 23:59:58 +14:00", "frame 8", "print HourHand", "print MinuteHand",
              "digits Clock", "settings"]
    return lines


def drive():
    """Four minutes at 1 Hz fixes: pulling away over seconds, a stop at a light, a bend, a
    tunnel where the fix is lost, a multipath jump; the error wanders between 5 and 20 m."""
    noise = Noise(0x9E3779B97F4A7C15)
    lat, lon = 45.4642035, 9.1899820
    heading, speed = 32.0, 0.0  # degrees from north, m/s
    east_err = north_err = 0.0
    accuracy = 8.0
    lines = ["# Four minutes through a town with a receiver's wandering error.",
             "location-status running", "location 45.4642035 9.1899820 12", "frame 30"]
    for t in range(240):
        if t < 12:
            target = 13.9 * t / 12          # 0 to 50 km/h over twelve seconds
        elif t < 60:
            target = 13.9
        elif t < 70:
            target = 13.9 * (70 - t) / 10   # braking for a light
        elif t < 85:
            target = 0.0                    # waiting at it
        elif t < 110:
            target = min(25.0, (t - 85) * 1.8)
        elif t < 200:
            target = 25.0 - 6.0 * math.sin((t - 110) / 15)
        else:
            target = max(0.0, 19.0 - (t - 200) * 0.8)
        speed += (target - speed) * 0.6
        if 110 <= t < 150:
            heading += 2.2                  # a long bend to the right
        if 170 <= t < 180:
            heading -= 6.5                  # a junction
        lat += speed * math.cos(math.radians(heading)) / 111_320
        lon += speed * math.sin(math.radians(heading)) / (111_320 * math.cos(math.radians(lat)))
        # The error drifts rather than jumps, and is larger when the sky is narrower.
        accuracy = min(20.0, max(5.0, accuracy + noise.gauss() * 1.2))
        east_err = 0.85 * east_err + noise.gauss() * accuracy * 0.35
        north_err = 0.85 * north_err + noise.gauss() * accuracy * 0.35
        shown_lat = lat + north_err / 111_320
        shown_lon = lon + east_err / (111_320 * math.cos(math.radians(lat)))
        if t == 140:
            shown_lat += 160 / 111_320      # one reading off by a reflection
        if 186 <= t < 192:
            lines.append("location-fix lost")  # a tunnel
        else:
            if t == 192:
                lines.append("location-fix fresh")
            lines.append(f"location {shown_lat:.7f} {shown_lon:.7f} {accuracy:.1f}")
        lines.append("frame 60")
        lines += ["print SPEED", "print KILOMETRI", "print TACHIMETRO_LANCETTA",
                  "print ComapssGear", "print TxtLat", "print TxtLon", "print MapArea",
                  "field @Tachimetro Tachimetro speed", "field @Tachimetro Tachimetro acceleration",
                  "field @Tachimetro Tachimetro overallDistance", "field @Compass Compass dir"]
    lines += ["press @MapZoomIn", "frame", "release", "frame 240", "print MapArea", "settings"]
    return lines


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, make in [("carousel", carousel), ("look", look), ("drive", drive)]:
        with open(os.path.join(out, name + ".script"), "w") as f:
            f.write("\n".join(make()) + "\n")


if __name__ == "__main__":
    main()
