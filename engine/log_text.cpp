/*
 * Cuts the text to 40 bytes and then masks byte by byte, so a two-byte UTF-8 letter becomes two
 * question marks.
 */
#include "engine/log_text.hpp"

namespace cruscotto {

std::string logExcerpt(std::string_view text) {
    constexpr std::size_t most = 40;
    std::string out;
    for (char c : text.substr(0, most)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (text.size() > most) out += "...";
    return out;
}

}  // namespace cruscotto
