#pragma once
// The one culture-neutral number module: every number the system writes or reads as text goes
// through here. "." is the decimal separator, "-" the minus sign, "," the group separator where
// one is accepted on input; output never groups digits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cruscotto::numbers {

// General format of a single-precision value: the exact value rounded to 7 significant digits
// (an exact half away from zero), trailing zeros and a trailing point dropped; exponent form
// ("1.234568E+07", "1E-05") when the decimal exponent of the rounded value is 7 or more, or -5
// or less, so 0.000099999997 prints "0.0001". Negative zero prints as "0"; NaN as "NaN";
// infinities as "Infinity" and "-Infinity". Reading the text back with parseFloat gives a float
// within half a unit of the 7th digit; it need not print the same text (near powers of ten the
// nearest float to 1E+28 prints 9.999999E+27) nor be the same float.
std::string general(float value);
// The same for a double-precision value, with 15 significant digits and exponent form from an
// exponent of 15.
std::string general(double value);
// Plain decimal integer.
std::string integer(std::int64_t value);

// Fixed patterns: zeros with an optional point and more zeros ("0", "00", "000", "0000",
// "0000.00", "00.0000"): at least that many integer digits (more are all shown) and exactly
// that many decimals; or "###": a whole number without leading zeros, 0 giving "". Rounding is
// half away from zero. A float is first taken in its 7-significant-digit general form, and that
// decimal is rounded to the pattern: 2.675f (just below 2.675 in binary) gives "2.68" with
// "0.00". A negative value keeps its minus sign ("-05"); a value that rounds to zero shows none.
// NaN and infinities print as in general(). Throws std::invalid_argument for any other pattern (a
// programming error, not bad input).
std::string fixed(float value, std::string_view pattern);
// The same for a double-precision value, first taken in its 15-significant-digit general form.
std::string fixed(double value, std::string_view pattern);
std::string fixed(int value, std::string_view pattern);

// Strict 32-bit integer: optional white space, an optional sign ("+" or "-"), decimal digits,
// optional white space; nothing else, and the value must fit in 32 bits. White space is blank,
// tab, and the other ASCII control spaces (\n \v \f \r).
std::optional<std::int32_t> parseInt32(std::string_view text);
// Float: optional white space, an optional sign, digits with optional group separators (","),
// an optional "." with digits, an optional exponent (e or E, optional sign, digits), optional
// white space. Separators may stand anywhere after the first integer digit and before the
// point, repeated or trailing ("12,5" and "1,,2," read as 125 and 12), never first (",5" and
// "-,5" fail) nor in the decimals. Either side of the point may be empty (".5", "5."), not
// both. The nearest single-precision value (one rounding from the decimal text); none when
// malformed or beyond the largest float; a value too small for the smallest subnormal reads
// as zero, keeping its sign. "NaN" and "Infinity" are not accepted.
std::optional<float> parseFloat(std::string_view text);
// The same grammar, double precision.
std::optional<double> parseDouble(std::string_view text);

}  // namespace cruscotto::numbers
