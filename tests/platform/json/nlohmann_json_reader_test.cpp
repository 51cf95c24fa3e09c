/*
 * Feeds JSON text to NlohmannJsonReader and checks what the resulting JsonReading gives back. The
 * table tests walk from the root along a path with at() and compare the text found there; the
 * later tests flatten a container's children into strings through shown(), so that one comparison
 * covers order, repeated keys and nesting. An empty error means success and is asserted before the
 * root is looked at. The rest covers values that outlive or are edited apart from their reading,
 * text that must be refused, and the deepest nesting accepted.
 */
#include "platform/json/nlohmann_json_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace cruscotto {
namespace {

using Step = std::variant<const char*, std::size_t>;

// Takes the value by copy and replaces it with its own child at each step, so an empty path gives
// the value itself. A step that finds nothing leaves a missing value, which the remaining steps
// must be able to walk through.
JsonValue at(JsonValue v, const std::vector<Step>& path) {
    for (auto& step : path) {
        if (auto* key = std::get_if<const char*>(&step))
            v = v[std::string_view(*key)];
        else
            v = v[std::get<std::size_t>(step)];
    }
    return v;
}

struct TextCase {
    const char* json;
    // A string step looks up a key and a number step an index; the two are never interchangeable.
    std::vector<Step> path;
    std::string text;
};

class JsonText : public ::testing::TestWithParam<TextCase> {};

TEST_P(JsonText, ReadsTheTextThatStandsInTheReply) {
    auto& c = GetParam();
    NlohmannJsonReader reader;
    JsonReading r = reader.read(c.json);
    ASSERT_EQ(r.error, "") << c.json;
    // An expected "" does not tell an empty string from a container or a missing value, as text()
    // is empty for each of them.
    EXPECT_EQ(at(r.root, c.path).text(), c.text) << c.json;
}

// The number cases include 2^64-1 and a 30-digit integer, so the digits cannot have passed through
// a 64-bit type or a double. Index 0 does not find a member named "0", nor does the key "0" find
// the first element of an array.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonText,
    ::testing::Values(
        // Numbers exactly as written, whatever their value would print as.
        TextCase{R"({"main":{"temp":293.150}})", {"main", "temp"}, "293.150"},
        TextCase{R"({"t":1e2})", {"t"}, "1e2"}, TextCase{R"({"t":1E+02})", {"t"}, "1E+02"},
        TextCase{R"({"t":-0.0})", {"t"}, "-0.0"}, TextCase{R"({"t":-0})", {"t"}, "-0"},
        TextCase{R"({"t":0})", {"t"}, "0"}, TextCase{R"({"id":800})", {"id"}, "800"},
        TextCase{R"([0,-12])", {1u}, "-12"}, TextCase{R"([1 , 2 ])", {1u}, "2"},
        TextCase{R"({"a":1,"b":22})", {"b"}, "22"}, TextCase{"42", {}, "42"},
        TextCase{"  -7\n", {}, "-7"},
        TextCase{R"([18446744073709551615])", {0u}, "18446744073709551615"},
        TextCase{R"([123456789012345678901234567890])", {0u}, "123456789012345678901234567890"},
        TextCase{R"({"lat":"45.4642"})", {"lat"}, "45.4642"},
        // Strings unquoted, escapes decoded.
        TextCase{R"({"s":"a\u00e8\n\"\\/"})", {"s"}, "a\xc3\xa8\n\"\\/"},
        TextCase{R"({"s":"\ud83d\ude00"})", {"s"}, "\xf0\x9f\x98\x80"},
        TextCase{R"({"s":""})", {"s"}, ""},
        // Literals as their words; containers have no text.
        TextCase{R"({"b":true,"n":null})", {"b"}, "true"},
        TextCase{R"({"b":false,"n":null})", {"n"}, "null"}, TextCase{R"({"o":{"x":1}})", {"o"}, ""},
        TextCase{R"({"a":[1]})", {"a"}, ""},
        // The last of two equal keys.
        TextCase{R"({"k":"first","k":"last"})", {"k"}, "last"},
        // Missing at any depth.
        TextCase{R"({"main":{"temp":1}})", {"main", "nope"}, ""},
        TextCase{R"({"main":{"temp":1}})", {"nope", "deeper", 0u, "x"}, ""},
        TextCase{R"({"weather":[{"icon":"01d"}]})", {"weather", 3u, "icon"}, ""},
        TextCase{R"({"weather":[{"icon":"01d"}]})", {"weather", 0u, "icon"}, "01d"},
        TextCase{R"({"weather":{"0":"x"}})", {"weather", 0u}, ""},
        TextCase{R"({"weather":["x"]})", {"weather", "0"}, ""},
        TextCase{R"({"s":"text"})", {"s", "inside"}, ""}));

// "key=text" for a member, "text" for an element, "{n}" and "[n]" for containers of n.
std::string shown(const JsonValue& v) {
    // Only the child count is shown, so a nested container needs a check of its own.
    if (v.kind() == JsonValue::Kind::object) return "{" + std::to_string(v.size()) + "}";
    if (v.kind() == JsonValue::Kind::array) return "[" + std::to_string(v.size()) + "]";
    return v.text();
}

std::vector<std::string> membersOf(const JsonValue& v) {
    std::vector<std::string> out;
    // Walks the members themselves rather than looking keys up, so equal keys each give an entry.
    for (auto& [key, value] : v.members()) out.push_back(key + "=" + shown(value));
    return out;
}

std::vector<std::string> elementsOf(const JsonValue& v) {
    std::vector<std::string> out;
    for (auto& e : v.elements()) out.push_back(shown(e));
    return out;
}

using Texts = std::vector<std::string>;

TEST(JsonReader, MembersInTheOrderOfTheTextWithKeysThatStandTwice) {
    // The reader is a temporary that is gone after this statement, so the reading must not depend
    // on it.
    JsonReading r = NlohmannJsonReader().read(
        R"({ "b" : 1, "a\u0041" :"x", "b":[ 1, {"c":2} ], "o":{}, "e":[] ,"n":null})");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(membersOf(r.root), (Texts{"b=1", "aA=x", "b=[2]", "o={0}", "e=[0]", "n=null"}));
    // Lookup by key takes the later "b", the array, not the number 1.
    EXPECT_EQ(elementsOf(r.root["b"]), (Texts{"1", "{1}"}));
    EXPECT_EQ(r.root["b"].elements()[1]["c"].text(), "2");
    EXPECT_EQ(membersOf(r.root["o"]), Texts{});
    EXPECT_EQ(elementsOf(r.root["e"]), Texts{});
    // Each gives only its own kind of container.
    EXPECT_EQ(elementsOf(r.root), Texts{});
    EXPECT_EQ(membersOf(r.root["b"]), Texts{});
    EXPECT_EQ(membersOf(r.root["n"]), Texts{});
    // Even a missing value can be asked for its elements and gives an empty range.
    EXPECT_EQ(elementsOf(r.root["missing"]), Texts{});
}

// What a scene file is read into: every container in memory, reading as the text did.
TEST(JsonReader, AValueInMemoryReadsAsTheText) {
    JsonReading r = NlohmannJsonReader().read(
        R"({"k":"first","a":[1.50,[true,{"x":"\n"}],{}],"k":"last","o":{"p":-0}})");
    ASSERT_EQ(r.error, "");
    JsonValue v = r.root.inMemory();
    // Drops the reading before any check, so that v has to stand on its own.
    r = JsonReading();
    EXPECT_EQ(membersOf(v), (Texts{"k=first", "a=[3]", "k=last", "o={1}"}));
    EXPECT_EQ(v["k"].text(), "last");
    EXPECT_EQ(elementsOf(v["a"]), (Texts{"1.50", "[2]", "{0}"}));
    EXPECT_EQ(v["a"][1][0].text(), "true");
    EXPECT_EQ(v["a"][1][1]["x"].text(), "\n");
    // The text alone would not show whether a value was quoted, so the kind is checked too.
    EXPECT_EQ(v["a"][1][1]["x"].kind(), JsonValue::Kind::string);
    EXPECT_EQ(v["o"]["p"].kind(), JsonValue::Kind::number);
    EXPECT_EQ(v["o"]["p"].text(), "-0");
    EXPECT_TRUE(v["a"][3].missing());
    EXPECT_TRUE(v["o"]["q"].missing());
}

// Editing a value read from a reply changes that value alone.
TEST(JsonReader, AnEditedValueLeavesTheReplyAsItWas) {
    JsonReading r = NlohmannJsonReader().read(R"({"main":{"temp":1,"temp":2},"list":[1]})");
    ASSERT_EQ(r.error, "");
    JsonValue main = r.root["main"];
    // Replaces the later of the two equal keys, the 2, and leaves the 1 before it.
    main.set("temp", JsonValue::scalar(JsonValue::Kind::number, "3"));
    main.add("feels", JsonValue::scalar(JsonValue::Kind::number, "4"));
    JsonValue list = r.root["list"];
    // Appends the reply's own object, which still has two members although main now has three;
    // hence "{2}" below.
    list.append(r.root["main"]);
    EXPECT_EQ(membersOf(main), (Texts{"temp=1", "temp=3", "feels=4"}));
    EXPECT_EQ(elementsOf(list), (Texts{"1", "{2}"}));
    EXPECT_EQ(membersOf(r.root["main"]), (Texts{"temp=1", "temp=2"}));
    EXPECT_EQ(elementsOf(r.root["list"]), Texts{"1"});
}

TEST(JsonReader, TextThatIsNotJsonReadsAsAllEmptyWithAReason) {
    // The last two cases pass their length because a plain literal would end at the zero byte: the
    // first of them would then be just "null", which is valid JSON. The 129 brackets are one level
    // beyond the deepest nesting accepted.
    const std::string cases[] = {
        "",
        "<html><body>502 Bad Gateway</body></html>",
        R"({"a":1)",
        R"({"a":1} and more)",
        "[1,]",
        "{\"s\":\"\xff\"}",
        "[01]",
        std::string(129, '[') + std::string(129, ']'),
        std::string("null\0o", 6),
        std::string("{\"a\":\"x\0\"}", 10),
    };
    NlohmannJsonReader reader;
    for (auto& text : cases) {
        JsonReading r = reader.read(text);
        EXPECT_NE(r.error, "") << text;
        EXPECT_TRUE(r.root.missing()) << text;
        // A caller that ignores the error can still look things up and gets empty text.
        EXPECT_EQ(r.root["a"][0].text(), "") << text;
    }
}

TEST(JsonReader, NestingUpToTheCapIsRead) {
    // 127 arrays inside one object make 128 levels, the most that is read.
    std::string text = std::string(127, '[') + "\"deep\"" + std::string(127, ']');
    JsonReading r = NlohmannJsonReader().read("{\"x\":" + text + "}");
    ASSERT_EQ(r.error, "");
    JsonValue v = r.root["x"];
    for (int i = 0; i < 127; ++i) v = v[0u];
    EXPECT_EQ(v.text(), "deep");
}

}  // namespace
}  // namespace cruscotto
