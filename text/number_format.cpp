/*
 * Turns numbers into text and back, independent of the locale. On output a floating-point value is
 * expanded to its exact decimal digits, rounded in decimal, then laid out in general form or to a
 * zero pattern; an int with a pattern joins at the Decimal stage. On input the text is checked by
 * hand and rewritten in plain scientific form before std::from_chars converts it. No state is kept
 * between calls.
 */
#include "text/number_format.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace cruscotto::numbers {
namespace {

// A decimal number d1.d2d3... x 10^exponent. Rounding works on these digits, never on binary
// values, so every rounding step is exact and ties can go away from zero.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; empty means zero
    // Power of ten of the first digit: 1250 is "125" with exponent 3. Test isZero() before relying
    // on it.
    int exponent = 0;

    bool isZero() const { return digits.empty(); }
    // The digit whose weight is 10^power.
    char digitAt(int power) const {
        // Places outside the stored digits read as '0', which supplies the padding. For 1250,
        // power 3 gives index 0, '1'; power 0 gives index 3, past the end, so '0'.
        long index = long(exponent) - power;
        return index >= 0 && index < long(digits.size()) ? digits[std::size_t(index)] : '0';
    }
};

void trimTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Keeps the first `keep` digits, rounding half away from zero.
void roundToDigits(Decimal& d, long keep) {
    if (keep >= long(d.digits.size())) return;
    // The cut lies above the first digit's own place, so the value is less than a tenth of the
    // unit kept: 0.04 to no decimals has keep -1 and becomes zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    // The digits are exact, so the first dropped one settles the direction. keep may be 0 here:
    // 0.6 to no decimals drops its 6 and rounds up to 1.
    bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        std::size_t i = d.digits.size();
        while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
        // The carry ran through all the kept digits, or none was kept, so a new leading 1 stands
        // one power higher: 9.96 kept to two digits becomes "1" with exponent 1, that is 10.
        if (i == 0) {
            d.digits.assign(1, '1');
            ++d.exponent;
        } else {
            ++d.digits[i - 1];
        }
    }
    trimTrailingZeros(d);
}

void roundToDecimals(Decimal& d, int decimals) {
    // exponent + 1 digits stand before the point, so 2.675 to two decimals keeps 0 + 2 + 1 = 3
    // digits and gives 2.68.
    if (!d.isZero()) roundToDigits(d, long(d.exponent) + decimals + 1);
}

// The exact decimal value of a finite binary value: enough digits that nothing is rounded yet
// (a float's exact expansion has at most 112 significant digits, a double's 767).
template <typename T>
Decimal exactDecimal(T value) {
    constexpr int precision = sizeof(T) == sizeof(float) ? 120 : 780;
    Decimal d;
    // signbit also sees the minus of -0.0, so a Decimal can be a negative zero; the formatters
    // leave that sign out.
    d.negative = std::signbit(value);
    if (value == 0) return d;
    char buffer[precision + 16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                std::chars_format::scientific, precision);
    std::string_view text(buffer, std::size_t(result.ptr - buffer));  // "d.ddd...e+XX"
    std::size_t e = text.find('e');
    d.digits.push_back(text[0]);
    d.digits.append(text.substr(2, e - 2));
    std::string_view exponentText = text.substr(e + 1);
    // std::from_chars accepts a minus but no plus, so "+07" must lose its sign first.
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), d.exponent);
    trimTrailingZeros(d);
    return d;
}

std::optional<std::string> nonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    return std::nullopt;
}

template <typename T>
std::string generalFormat(T value, int significantDigits) {
    if (auto text = nonFinite(value)) return *text;
    Decimal d = exactDecimal(value);
    if (d.isZero()) return "0";
    roundToDigits(d, significantDigits);
    std::string out = d.negative ? "-" : "";
    int e = d.exponent;
    // Tested after the rounding, which can raise the exponent: 0.000099999997 starts at -5, rounds
    // to "1" at -4 and so prints as "0.0001".
    if (e >= significantDigits || e <= -5) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += '.';
            out.append(d.digits, 1);
        }
        out += e < 0 ? "E-" : "E+";
        std::string exponentDigits = std::to_string(e < 0 ? -e : e);
        if (exponentDigits.size() < 2) out += '0';
        return out + exponentDigits;
    }
    if (e < 0) out += '0';
    for (int p = e; p >= 0; --p) out += d.digitAt(p);
    // The power of the last digit kept: 0.05 has e = -2 and one digit, so lowest is -2 and the
    // places -1 and -2 print "05". Without a negative power there is no point.
    int lowest = e - int(d.digits.size()) + 1;
    if (lowest < 0) {
        out += '.';
        for (int p = -1; p >= lowest; --p) out += d.digitAt(p);
    }
    return out;
}

struct Pattern {
    int integerDigits = 0;  // minimum; 0 for "###"
    int decimals = 0;
};

// "###", or zeros with an optional point and more zeros ("00", "0000.00").
Pattern parsePattern(std::string_view pattern) {
    if (pattern == "###") return {};
    Pattern p;
    std::size_t point = pattern.find('.');
    std::string_view whole = pattern.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : pattern.substr(point + 1);
    // Empty parts pass this test too, so the next check has to refuse "", ".00" and "0." by
    // itself.
    bool zerosOnly = whole.find_first_not_of('0') == std::string_view::npos &&
                     fraction.find_first_not_of('0') == std::string_view::npos;
    if (!zerosOnly || whole.empty() || (point != std::string_view::npos && fraction.empty()))
        throw std::invalid_argument("unknown number pattern \"" + std::string(pattern) + "\"");
    p.integerDigits = int(whole.size());
    p.decimals = int(fraction.size());
    return p;
}

std::string fixedFormat(Decimal d, const Pattern& pattern) {
    roundToDecimals(d, pattern.decimals);
    // Asked after the rounding: -0.004 with "0.00" has become zero by now and prints without a
    // minus.
    std::string out = d.negative && !d.isZero() ? "-" : "";
    int top = pattern.integerDigits - 1;
    // The pattern's width is a minimum: 7 with "000" starts at power 2 and gives "007", while 1234
    // starts at 3 and shows all its digits. With "###" zero leaves top at -1 and prints nothing.
    if (!d.isZero() && d.exponent > top) top = d.exponent;
    for (int p = top; p >= 0; --p) out += d.digitAt(p);
    if (pattern.decimals > 0) {
        out += '.';
        for (int p = -1; p >= -pattern.decimals; --p) out += d.digitAt(p);
    }
    return out;
}

bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimWhite(std::string_view text) {
    while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
    return text;
}

// Takes a leading "+" or "-"; true when it was "-".
bool takeSign(std::string_view& text) {
    if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
    bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
}

// Shared by float and double: checks the grammar, then hands a normalised "d.ddde±N" text to
// std::from_chars, which rounds correctly to the nearest value of T.
template <typename T>
std::optional<T> parseReal(std::string_view text) {
    text = trimWhite(text);
    bool negative = takeSign(text);
    std::string significand;  // integer and fraction digits, no separators
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            significand += text[i];
        } else if (text[i] != ',' || significand.empty()) {
            break;  // a group separator only after a first digit
        }
    }
    // Counted before the decimals join the same string, since this later places the point: 12.5
    // gives "125" with 2 integer digits.
    long integerDigits = long(significand.size());
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) significand += text[i];
    }
    if (significand.empty()) return std::nullopt;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponentNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            exponentNegative = text[i++] == '-';
        if (i == text.size() || !isDigit(text[i])) return std::nullopt;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            // Further digits are checked but no longer added, which keeps exponent below 10^9,
            // within a 32-bit long.
            if (exponent < 100'000'000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (exponentNegative) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;

    T zero = negative ? -T(0) : T(0);
    std::size_t first = significand.find_first_not_of('0');
    if (first == std::string::npos) return zero;
    // Power of ten of the first significant digit; far outside T's range it decides alone.
    long magnitude = integerDigits - long(first) - 1 + exponent;
    // 0.0125 gives the digits "00125" with one before the point and first = 2, so magnitude is 1 -
    // 2 - 1 = -2, for 1.25e-2. A double ends near 1e308 and 1e-324, so beyond 400 either way the
    // answer is certain.
    if (magnitude > 400) return std::nullopt;
    if (magnitude < -400) return zero;
    std::string normalised;
    normalised.reserve(significand.size() - first + 8);
    normalised += significand[first];
    normalised += '.';
    normalised.append(significand, first + 1);
    normalised += 'e';
    normalised += std::to_string(magnitude);
    T value{};
    auto [end, error] =
        std::from_chars(normalised.data(), normalised.data() + normalised.size(), value);
    // Too large and too small come back as the same error; the sign of the magnitude tells them
    // apart.
    if (error == std::errc::result_out_of_range) {
        if (magnitude >= 0) return std::nullopt;  // overflow
        return zero;                              // underflow below the smallest subnormal
    }
    if (error != std::errc{} || end != normalised.data() + normalised.size()) return std::nullopt;
    return negative ? -value : value;
}

template <typename T>
std::string fixedReal(T value, std::string_view pattern, int significantDigits) {
    // Parsed before the value is looked at, so a wrong pattern throws even for NaN.
    Pattern p = parsePattern(pattern);
    if (auto text = nonFinite(value)) return *text;
    Decimal d = exactDecimal(value);
    // The first of two roundings: 2.675f is really 2.67499995..., becomes 2.675 here, and then
    // 2.68 with "0.00".
    roundToDigits(d, significantDigits);
    return fixedFormat(d, p);
}

}  // namespace

std::string general(float value) { return generalFormat(value, 7); }
std::string general(double value) { return generalFormat(value, 15); }

std::string integer(std::int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string fixed(float value, std::string_view pattern) { return fixedReal(value, pattern, 7); }
std::string fixed(double value, std::string_view pattern) { return fixedReal(value, pattern, 15); }

std::string fixed(int value, std::string_view pattern) {
    Pattern p = parsePattern(pattern);
    Decimal d;
    d.negative = value < 0;
    // Widened before negating, because the negated INT_MIN does not fit in an int.
    std::int64_t magnitude = value < 0 ? -std::int64_t(value) : value;
    d.digits = integer(magnitude);
    if (magnitude == 0) d.digits.clear();
    // Taken while the trailing zeros are still there: 1200 gets exponent 3, then shrinks to "12".
    d.exponent = int(d.digits.size()) - 1;
    trimTrailingZeros(d);
    return fixedFormat(d, p);
}

std::optional<std::int32_t> parseInt32(std::string_view text) {
    text = trimWhite(text);
    bool negative = takeSign(text);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping here keeps the sum far from overflow however long the text is. 2^31 itself may
        // pass, since "-2147483648" is valid; the check after the sign refuses it when positive.
        if (value > std::int64_t(1) << 31) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return std::nullopt;
    return std::int32_t(value);
}

std::optional<float> parseFloat(std::string_view text) { return parseReal<float>(text); }
std::optional<double> parseDouble(std::string_view text) { return parseReal<double>(text); }

}  // namespace cruscotto::numbers
