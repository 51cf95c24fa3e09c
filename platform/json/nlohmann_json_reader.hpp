#pragma once
// The JSON reader on nlohmann/json's SAX parser, which hands over the text of every number that
// is not a plain integer; integers are cut from the input itself. Nesting deeper than
// maxDepth is refused as not JSON, so a hostile reply cannot make the tree unreasonably deep.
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
