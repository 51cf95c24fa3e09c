// The JSON reader against nlohmann's own tree: whatever it accepts must read back the same
// strings, numbers whose text parses to the same value, the last of equal keys; whatever it
// refuses reads as all-empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/json/nlohmann_json_reader.hpp"

namespace {

using cruscotto::JsonValue;
using Json = nlohmann::json;

void check(bool ok) {
    if (!ok) std::abort();
}

void same(const JsonValue& ours, const Json& theirs) {
    switch (theirs.type()) {
        case Json::value_t::object:
            check(ours.kind() == JsonValue::Kind::object && ours.text().empty());
            for (auto& [key, value] : theirs.items()) same(ours[std::string_view(key)], value);
            return;
        case Json::value_t::array:
            check(ours.kind() == JsonValue::Kind::array && ours.size() == theirs.size());
            for (std::size_t i = 0; i < theirs.size(); ++i) same(ours[i], theirs[i]);
            return;
        case Json::value_t::string:
            check(ours.kind() == JsonValue::Kind::string);
            check(ours.text() == theirs.get_ref<const std::string&>());
            return;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            check(ours.kind() == JsonValue::Kind::number);
            check(Json::parse(ours.text()) == theirs);
            return;
        case Json::value_t::boolean:
            check(ours.text() == (theirs.get<bool>() ? "true" : "false"));
            return;
        case Json::value_t::null:
            check(ours.text() == "null");
            return;
        default:
            check(false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    cruscotto::NlohmannJsonReader reader(64);
    cruscotto::JsonReading reading = reader.read(text);
    Json theirs = Json::parse(text, nullptr, false);
    if (!reading.error.empty()) {
        check(reading.root.missing());
        check(reading.root["main"]["temp"].text().empty());
        // Only the nesting cap may refuse what nlohmann accepts.
        check(theirs.is_discarded() || reading.error.starts_with("nested deeper"));
        return 0;
    }
    check(!theirs.is_discarded());
    same(reading.root, theirs);
    return 0;
}
