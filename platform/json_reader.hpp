#pragma once
// Reading JSON text into values (platform/json_value.hpp).
#include <string>
#include <string_view>

#include "platform/json_value.hpp"

namespace cruscotto {

struct JsonReading {
    // The missing value when the text is not JSON.
    JsonValue root;
    // Why the text is not JSON; empty when it is.
    std::string error;
};

class JsonReader {
public:
    virtual ~JsonReader() = default;
    virtual JsonReading read(std::string_view text) const = 0;
};

}  // namespace cruscotto
