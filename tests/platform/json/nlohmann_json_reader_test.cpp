#include "platform/json/nlohmann_json_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace cruscotto {
namespace {

using Step = std::variant<const char*, std::size_t>;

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
    std::vector<Step> path;
    std::string text;
};

class JsonText : public ::testing::TestWithParam<TextCase> {};

TEST_P(JsonText, ReadsTheTextThatStandsInTheReply) {
    auto& c = GetParam();
    NlohmannJsonReader reader;
    JsonReading r = reader.read(c.json);
    ASSERT_EQ(r.error, "") << c.json;
    EXPECT_EQ(at(r.root, c.path).text(), c.text) << c.json;
}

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

TEST(JsonReader, TextThatIsNotJsonReadsAsAllEmptyWithAReason) {
    const std::string cases[] = {
        "",          "<html><body>502 Bad Gateway</body></html>",
        R"({"a":1)", R"({"a":1} and more)",
        "[1,]",      "{\"s\":\"\xff\"}",
        "[01]",      std::string(129, '[') + std::string(129, ']'),
    };
    NlohmannJsonReader reader;
    for (auto& text : cases) {
        JsonReading r = reader.read(text);
        EXPECT_NE(r.error, "") << text;
        EXPECT_TRUE(r.root.missing()) << text;
        EXPECT_EQ(r.root["a"][0].text(), "") << text;
    }
}

TEST(JsonReader, NestingUpToTheCapIsRead) {
    std::string text = std::string(127, '[') + "\"deep\"" + std::string(127, ']');
    JsonReading r = NlohmannJsonReader().read("{\"x\":" + text + "}");
    ASSERT_EQ(r.error, "");
    JsonValue v = r.root["x"];
    for (int i = 0; i < 127; ++i) v = v[0u];
    EXPECT_EQ(v.text(), "deep");
}

}  // namespace
}  // namespace cruscotto
