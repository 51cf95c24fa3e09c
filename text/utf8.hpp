#pragma once
// Stepping through UTF-8 text, one character at a time. A byte that starts no well-formed
// character (a stray continuation byte, a bad lead byte, a sequence cut short or broken) is a
// character of its own, U+FFFD, one byte long; overlong forms are not looked for.
#include <cstddef>
#include <string>
#include <string_view>

namespace cruscotto::utf8 {

struct Character {
    char32_t codePoint;
    std::size_t length;  // bytes
};

// The character that starts at text[at] (at < text.size()).
Character at(std::string_view text, std::size_t at);
std::u32string decode(std::string_view text);

}  // namespace cruscotto::utf8
