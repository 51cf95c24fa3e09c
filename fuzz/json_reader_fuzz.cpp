// The JSON reader against nlohmann's own tree: whatever it accepts must read back the same
// strings, numbers whose text parses to the same value, the last of equal keys, alike through
// lookups, through members and elements, and once copied into memory; whatever it refuses
// reads as all-empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/json/nlohmann_json_reader.hpp"

namespace {

using cruscotto::JsonValue;
using Json = nlohmann::json;

void check(bool ok) {
    if (!ok) std::abort();
}

// What a lookup found against what iterating found, one level deep (the walk below goes on
// through the iteration only, so each value is compared once).
void alike(const JsonValue& looked, const JsonValue& iterated) {
    check(looked.kind() == iterated.kind() && looked.text() == iterated.text() &&
          looked.size() == iterated.size());
}

void same(const JsonValue& ours, const Json& theirs) {
    switch (theirs.type()) {
        case Json::value_t::object: {
            check(ours.kind() == JsonValue::Kind::object && ours.text().empty());
            const auto members = ours.members();
            check(members.size() == ours.size());
            std::map<std::string_view, std::size_t> last;
            for (std::size_t i = 0; i < members.size(); ++i) last[members[i].first] = i;
            check(last.size() == theirs.size());
            for (auto& [key, i] : last) {
                auto found = theirs.find(std::string(key));
                check(found != theirs.end());
                same(members[i].second, *found);
                alike(ours[key], members[i].second);
            }
            return;
        }
        case Json::value_t::array: {
            check(ours.kind() == JsonValue::Kind::array && ours.size() == theirs.size());
            const auto elements = ours.elements();
            check(elements.size() == theirs.size());
            for (std::size_t i = 0; i < theirs.size(); ++i) {
                same(elements[i], theirs[i]);
                alike(ours[i], elements[i]);
            }
            return;
        }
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
        // Only the nesting cap and a NUL byte (which nlohmann takes for the end) may refuse
        // what nlohmann accepts.
        check(theirs.is_discarded() || reading.error.starts_with("nested deeper") ||
              text.find('\0') != std::string_view::npos);
        return 0;
    }
    check(!theirs.is_discarded());
    same(reading.root, theirs);
    same(reading.root.inMemory(), theirs);
    return 0;
}
