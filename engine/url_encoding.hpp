#pragma once
// Texts from outside (a place name, an address) placed in a URL query: percent-encoded, so no
// blank, "&", "#" or "/" in them can change the request.
#include <string>
#include <string_view>

namespace cruscotto {

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX, upper case.
std::string percentEncode(std::string_view text);

}  // namespace cruscotto
