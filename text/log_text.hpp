#pragma once
// Outside text (a reply, a line of a file) as it may stand in a log line.
#include <string>
#include <string_view>

namespace cruscotto {

// One line of printable ASCII (any other byte becomes '?'), at most 40 bytes of the text and
// "..." when there was more.
std::string logExcerpt(std::string_view text);

// Outside text that a log line names (a URL, a path, an error text): whole up to about 300 bytes,
// else its first 300 cut at a character, with "... (N bytes)"; control characters become '?' so
// the line stays one line.
std::string logQuote(std::string_view text);

}  // namespace cruscotto
