#pragma once
// Texts from outside (a place name, an address) placed in a URL query: percent-encoded, so no
// blank, "&", "#" or "/" in them can change the request.
#include <string>
#include <string_view>

namespace cruscotto {

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX, upper case.
std::string percentEncode(std::string_view text);

// text with every place where secret stands replaced by "***": as it is, or in any form a URL
// can carry it (any byte as %XX in upper or lower case, "+" for a blank), mixed forms too.
std::string maskSecret(std::string_view text, std::string_view secret);

}  // namespace cruscotto
