#pragma once
// The JSON reader on nlohmann/json's SAX parser, used to check the reply and nothing more: the
// reply is then kept as its own text and values are found in it on demand, so reading one
// holds about twice its size whatever its shape, and every number keeps the text it had.
// Nesting deeper than maxDepth is refused as not JSON, so a hostile reply cannot make a
// lookup walk unreasonably deep.
#include <cstddef>

#include "platform/json_reader.hpp"

namespace cruscotto {

class NlohmannJsonReader final : public JsonReader {
public:
    explicit NlohmannJsonReader(std::size_t maxDepth = 128) : maxDepth_(maxDepth) {}
    JsonReading read(std::string_view text) const override;

private:
    std::size_t maxDepth_;
};

}  // namespace cruscotto
