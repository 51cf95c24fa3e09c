/*
 * Decodes UTF-8 one character at a time; the caller moves on by the returned length, at least 1,
 * so broken text cannot stall a loop.
 */
#include "text/utf8.hpp"

namespace cruscotto::utf8 {

Character at(std::string_view s, std::size_t i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // The mask keeps the lead byte's payload: E2 82 AC has extra 2, keeps 2 of E2, and builds up
    // to 0x20AC.
    char32_t c = extra <= 0 ? b : char32_t(b & (0x3F >> extra));
    bool good = extra >= 0 && i + std::size_t(extra) < s.size();
    for (int k = 1; good && k <= extra; ++k) {
        unsigned char n = static_cast<unsigned char>(s[i + std::size_t(k)]);
        good = (n >> 6) == 2;
        c = (c << 6) | (n & 0x3F);
    }
    if (!good) return {0xFFFD, 1};
    return {c, std::size_t(extra) + 1};
}

std::u32string decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        Character c = at(s, i);
        out.push_back(c.codePoint);
        i += c.length;
    }
    return out;
}

}  // namespace cruscotto::utf8
