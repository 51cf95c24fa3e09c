/*
 * Makes outside text fit for a log line, one routine byte by byte as ASCII, the other by whole
 * UTF-8 characters, with '?' for what could break the line.
 */
#include "text/log_text.hpp"

#include "text/number_format.hpp"
#include "text/utf8.hpp"

namespace cruscotto {

std::string logExcerpt(std::string_view text) {
    constexpr std::size_t most = 40;
    std::string out;
    for (char c : text.substr(0, most)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (text.size() > most) out += "...";
    return out;
}

std::string logQuote(std::string_view text) {
    constexpr std::size_t most = 300;
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const utf8::Character c = utf8::at(text, at);
        if (at + c.length > most) break;
        // A real U+FFFD in the text is three bytes long, so a length of 1 marks a byte that did
        // not decode.
        const bool broken = c.codePoint == 0xfffd && c.length == 1;
        if (broken || c.codePoint < 0x20 || c.codePoint == 0x7f ||
            (c.codePoint >= 0x80 && c.codePoint < 0xa0))
            out += '?';
        else
            out.append(text.substr(at, c.length));
        at += c.length;
    }
    if (at < text.size()) out += "... (" + numbers::integer(std::int64_t(text.size())) + " bytes)";
    return out;
}

}  // namespace cruscotto
