/*
 * Copies the corner of the root window into an RGBA image, pixel by pixel, so tests can check what
 * is really on the screen.
 */
#include "tests/support/x_screen.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace cruscotto::testing {

Image screenImage(Display* d, int width, int height) {
    Image img;
    XImage* x = XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(width), unsigned(height),
                          AllPlanes, ZPixmap);
    if (!x) return img;
    img.width = width;
    img.height = height;
    img.rgba.resize(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px) {
            const unsigned long p = XGetPixel(x, px, y);
            std::uint8_t* o = &img.rgba[(std::size_t(y) * width + px) * 4];
            // The shifts expect eight bits a channel with red on top: 0x336699 becomes 0x33, 0x66,
            // 0x99.
            o[0] = std::uint8_t((p & x->red_mask) >> 16);
            o[1] = std::uint8_t((p & x->green_mask) >> 8);
            o[2] = std::uint8_t(p & x->blue_mask);
            o[3] = 255;
        }
    XDestroyImage(x);
    return img;
}

}  // namespace cruscotto::testing
