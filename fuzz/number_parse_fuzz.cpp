// Feeds arbitrary text to the number readers and arbitrary bit patterns to the writers, checked
// against the C library, which rounds correctly on its own:
// - a float or double that reads is the one strtof or strtod gives for the same decimal (commas
//   taken out), and a decimal text strtod reads whole and finite is never refused;
// - a printed value stands within half a unit of its last significant digit (the 7th for a
//   float, the 15th for a double) of the exact value, and reads back as the text says.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "text/number_format.hpp"

namespace numbers = cruscotto::numbers;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimWhite(std::string_view text) {
    while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
    return text;
}

template <typename T>
T cRead(const std::string& text, const char** end) {
    char* stop = nullptr;
    T value;
    if constexpr (sizeof(T) == sizeof(float))
        value = std::strtof(text.c_str(), &stop);
    else
        value = std::strtod(text.c_str(), &stop);
    *end = stop;
    return value;
}

bool sameBits(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

template <typename T, typename Parse>
void checkRead(std::string_view text, Parse parse) {
    std::optional<T> ours = parse(text);
    std::string plain;
    for (char c : trimWhite(text))
        if (c != ',') plain += c;
    const char* end = nullptr;
    T theirs = cRead<T>(plain, &end);
    bool readWhole = !plain.empty() && end == plain.c_str() + plain.size();
    if (ours) {
        check(std::isfinite(*ours));
        check(readWhole && sameBits(*ours, theirs));
        return;
    }
    // The grammar is strtod's decimal form plus group separators: a decimal text without
    // separators that strtod takes whole and finite must read.
    bool decimalOnly = plain.size() == trimWhite(text).size() &&
                       plain.find_first_not_of("0123456789.eE+-") == std::string::npos;
    check(!(decimalOnly && readWhole && std::isfinite(theirs)));
}

// A positive decimal: significant digits without leading or trailing zeros, and the power of
// ten of the first one. Empty digits mean zero.
struct Decimal {
    std::string digits;
    long exponent = 0;
};

Decimal normalise(std::string digits, long exponent) {
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return {};
    exponent -= long(first);
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, exponent};
}

int compare(const Decimal& a, const Decimal& b) {
    if (a.digits.empty() || b.digits.empty())
        return int(!a.digits.empty()) - int(!b.digits.empty());
    if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
    int c = a.digits.compare(b.digits);
    return c < 0 ? -1 : c > 0;
}

// The exact value of a finite binary value, as glibc's printf writes it out in full.
Decimal exact(double magnitude) {
    static char buffer[800];
    std::snprintf(buffer, sizeof buffer, "%.780e", magnitude);
    std::string_view text(buffer);
    std::size_t e = text.find('e');
    std::string digits(1, text[0]);
    digits.append(text.substr(2, e - 2));
    return normalise(digits, std::strtol(buffer + e + 1, nullptr, 10));
}

// The printed text's own decimal (sign dropped), read digit by digit.
Decimal printed(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    std::string digits;
    long pointAt = -1;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'E'; ++i) {
        if (text[i] == '.')
            pointAt = long(digits.size());
        else
            digits += text[i];
    }
    long exponent = i < text.size() ? std::strtol(text.data() + i + 1, nullptr, 10) : 0;
    long integerDigits = pointAt < 0 ? long(digits.size()) : pointAt;
    return normalise(digits, exponent + integerDigits - 1);
}

// Exact decimal of n * 10^power, for a positive integer n.
Decimal scaled(std::int64_t n, long power) {
    std::string digits = std::to_string(n);
    return normalise(digits, power + long(digits.size()) - 1);
}

// The text's decimal is within half a unit of the value's last significant digit: between
// (10 N - 5) and (10 N + 5) times a tenth of that unit, N being the text in units.
void checkPrinted(double value, const std::string& text, int significantDigits) {
    check(text.find_first_not_of("0123456789.-E+") == std::string::npos);
    check(text != "-0");
    if (value == 0) {
        check(text == "0");
        return;
    }
    check((text.front() == '-') == (value < 0));
    Decimal want = exact(std::fabs(value));
    Decimal got = printed(text);
    check(!got.digits.empty() && long(got.digits.size()) <= significantDigits);
    long unit = want.exponent - significantDigits + 1;  // power of ten of the last digit
    // The text in units of the value's last digit: a rounding up to the next power of ten
    // gives 10^significantDigits.
    long extra = got.exponent - unit + 1 - long(got.digits.size());
    check(extra >= 0 && extra <= significantDigits);
    std::int64_t n = std::stoll(got.digits);
    for (long k = 0; k < extra; ++k) n *= 10;
    check(compare(scaled(10 * n - 5, unit - 1), want) <= 0);
    check(compare(want, scaled(10 * n + 5, unit - 1)) <= 0);
}

template <typename T>
void checkWrite(T value) {
    if (!std::isfinite(value)) return;
    constexpr bool single = sizeof(T) == sizeof(float);
    std::string text = numbers::general(value);
    checkPrinted(double(value), text, single ? 7 : 15);
    // And it reads back as the text says, or is refused when the text is past the largest.
    checkRead<float>(text, numbers::parseFloat);
    checkRead<double>(text, numbers::parseDouble);
}

template <typename T>
T fromBits(const std::uint8_t* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    checkRead<float>(text, numbers::parseFloat);
    checkRead<double>(text, numbers::parseDouble);
    if (auto f = numbers::parseFloat(text)) checkWrite(*f);
    if (auto d = numbers::parseDouble(text)) checkWrite(*d);
    if (size >= sizeof(float)) checkWrite(fromBits<float>(data));
    if (size >= sizeof(double)) checkWrite(fromBits<double>(data));
    if (auto i = numbers::parseInt32(text)) check(numbers::parseInt32(numbers::integer(*i)) == i);
    if (auto f = numbers::parseFloat(text)) {
        // The fixed forms never throw for the patterns in use and read back as numbers.
        for (const char* pattern : {"0", "00", "000", "0000", "0000.00", "00.0000", "###"}) {
            std::string fixedText = numbers::fixed(*f, pattern);
            if (!fixedText.empty()) check(numbers::parseFloat(fixedText).has_value());
        }
    }
    return 0;
}
