#pragma once
// The one culture-neutral number module: every number the system writes or reads as text goes
// through here. "." is the decimal separator, "-" the minus sign, "," the group separator where
// one is accepted on input; output never groups digits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cruscotto::numbers {

// General format of a single-precision value: at most 7 significant digits, trailing zeros and
// a trailing point dropped; exponent form ("1.234568E+07", "1E-05") when the decimal exponent
// is 7 or more, or -5 or less. Negative zero prints as "0"; NaN as "NaN"; infinities as
// "Infinity" and "-Infinity".
std::string general(float value);
// The same for a double-precision value, with at most 15 significant digits.
std::string general(double value);
// Plain decimal integer.
std::string integer(std::int64_t value);

// Fixed patterns: "0", "00", "000", "0000" (at least that many integer digits, rounded to a
// whole number), "0000.00", "00.0000" (at least that many integer digits, exactly that many
// decimals), "###" (no leading zeros: 0 gives ""). Rounding is half away from zero, applied to
// the value's shortest 7-significant-digit decimal form for floats. A negative value keeps
// its minus sign ("-05"); a value that rounds to zero shows no sign. Throws
// std::invalid_argument for a pattern not in this list.
std::string fixed(float value, std::string_view pattern);
std::string fixed(int value, std::string_view pattern);

// Strict 32-bit integer: optional white space, an optional sign, decimal digits, optional
// white space; nothing else, and the value must fit in 32 bits.
std::optional<std::int32_t> parseInt32(std::string_view text);
// Float: optional white space, an optional sign, digits with optional group separators (","),
// an optional "." with digits, an optional exponent (e or E, optional sign, digits), optional
// white space. The nearest single-precision value; none when out of range or malformed.
// "12,5" reads as 125.
std::optional<float> parseFloat(std::string_view text);
// The same grammar, double precision.
std::optional<double> parseDouble(std::string_view text);

}  // namespace cruscotto::numbers
