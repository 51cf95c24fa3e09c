/*
 * Encodes text byte by byte for a URL query, and blots out a secret in text that may carry it
 * plain or encoded. The masking scans from the left, asks at each position whether a form of the
 * secret begins there, and goes on behind its end.
 */
#include "text/url_encoding.hpp"

namespace cruscotto {

std::string percentEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // unsigned matters: with a signed char, bytes from 0x80 up would be negative and c >> 4 could
    // not index hex. "é" in UTF-8 gives "%C3%A9".
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Where a form of secret that begins at text[at] ends, or npos. Only a "%" of the secret can
// both stand for itself and begin "%25", so the search branches there alone.
std::size_t formEnd(std::string_view text, std::size_t at, std::string_view secret) {
    for (std::size_t i = 0; i < secret.size(); ++i) {
        const char want = secret[i];
        if (at >= text.size()) return std::string_view::npos;
        const bool encoded = text[at] == '%' && at + 2 < text.size() &&
                             hexValue(text[at + 1]) >= 0 && hexValue(text[at + 2]) >= 0 &&
                             char(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2])) == want;
        const bool plain = text[at] == want || (want == ' ' && text[at] == '+');
        // Try the three-byte reading first, then fall back to the single "%". With secret and text
        // both "%25", the first leaves no text for "25" and fails; the second matches all three
        // bytes.
        if (encoded && plain) {
            auto end = formEnd(text, at + 3, secret.substr(i + 1));
            if (end != std::string_view::npos) return end;
            at += 1;
        } else if (encoded) {
            at += 3;
        } else if (plain) {
            at += 1;
        } else {
            return std::string_view::npos;
        }
    }
    return at;
}

}  // namespace

std::string maskSecret(std::string_view text, std::string_view secret) {
    // An empty secret would match everywhere without moving at forward, and the loop would not
    // end.
    if (secret.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (auto end = formEnd(text, at, secret); end != std::string_view::npos) {
            out += "***";
            at = end;
        } else {
            out += text[at++];
        }
    }
    return out;
}

}  // namespace cruscotto
