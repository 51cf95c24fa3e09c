#pragma once
// Outside text (a line of a file, a field of a reply) as it may stand in a log line.
#include <string>
#include <string_view>

namespace cruscotto {

// One line of printable ASCII: every other byte as "?", cut after 40 bytes with "...".
std::string printable(std::string_view text);

}  // namespace cruscotto
