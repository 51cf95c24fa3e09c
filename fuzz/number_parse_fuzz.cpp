// Feeds arbitrary text to the number readers. A float or double that reads successfully must
// print as text that reads back to a value printing the same text, and that value must then
// be a fixed point (read, print, read gives it again).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/number_format.hpp"

namespace numbers = cruscotto::numbers;

namespace {

template <typename T, typename Parse>
void checkRoundTrip(std::optional<T> value, Parse parse) {
    if (!value) return;
    if (!std::isfinite(*value)) std::abort();
    std::string text = numbers::general(*value);
    std::optional<T> back = parse(text);
    if (!back) {
        // Only the very largest doubles print rounded up past the largest double.
        if constexpr (sizeof(T) == sizeof(double)) {
            if (std::fabs(*value) > 1.7976931348623e308) return;
        }
        std::abort();
    }
    if (numbers::general(*back) != text) std::abort();
    std::optional<T> again = parse(numbers::general(*back));
    if (!again || *again != *back) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    checkRoundTrip(numbers::parseFloat(text), numbers::parseFloat);
    checkRoundTrip(numbers::parseDouble(text), numbers::parseDouble);
    if (auto i = numbers::parseInt32(text)) {
        if (numbers::parseInt32(numbers::integer(*i)) != i) std::abort();
    }
    if (auto f = numbers::parseFloat(text)) {
        // The fixed forms never throw for the patterns in use and read back as numbers.
        for (const char* pattern : {"0", "00", "000", "0000", "0000.00", "00.0000", "###"}) {
            std::string fixedText = numbers::fixed(*f, pattern);
            if (!fixedText.empty() && !numbers::parseFloat(fixedText)) std::abort();
        }
    }
    return 0;
}
