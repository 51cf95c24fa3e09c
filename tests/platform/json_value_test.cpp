/*
 * Builds JsonValue trees by hand, without a reader, and checks that they read back in order and
 * behave as values. Objects grow by add and set, arrays by append, and lookups on a wrong kind or
 * absent child give a missing value. The copy tests edit one of two values that began equal and
 * then look at the other, so any sharing between them must not show.
 */
#include "platform/json_value.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cruscotto {
namespace {

using Kind = JsonValue::Kind;
using Texts = std::vector<std::string>;

JsonValue number(const char* text) { return JsonValue::scalar(Kind::number, text); }

// Nested containers appear as bare "{}" or "[]", so a change inside one does not show here and
// needs its own size check.
Texts membersOf(const JsonValue& v) {
    Texts out;
    for (auto& [key, value] : v.members())
        out.push_back(key + "=" +
                      (value.kind() == Kind::object  ? "{}"
                       : value.kind() == Kind::array ? "[]"
                                                     : value.text()));
    return out;
}

TEST(JsonValue, BuiltAsItIsRead) {
    JsonValue o = JsonValue::object();
    o.add("a", number("1"));
    o.add("s", JsonValue::scalar(Kind::string, "text"));
    JsonValue list = JsonValue::array();
    list.append(number("2"));
    list.append(JsonValue::object());
    o.add("list", list);
    // add does not replace: the second "a" becomes a fourth member, and lookup by key finds this
    // one.
    o.add("a", number("3"));

    EXPECT_EQ(o.kind(), Kind::object);
    EXPECT_EQ(o.text(), "");
    EXPECT_EQ(o.size(), 4u);
    EXPECT_EQ(membersOf(o), (Texts{"a=1", "s=text", "list=[]", "a=3"}));
    EXPECT_EQ(o["a"].text(), "3");
    EXPECT_EQ(o["s"].kind(), Kind::string);
    EXPECT_EQ(o["list"].size(), 2u);
    EXPECT_EQ(o["list"][0].text(), "2");
    EXPECT_EQ(o["list"][1].kind(), Kind::object);
    EXPECT_EQ(o["list"].elements().size(), 2u);
    EXPECT_TRUE(o["list"][2].missing());
    EXPECT_TRUE(o["none"]["deeper"][0].missing());
    EXPECT_TRUE(o[0u].missing());
    EXPECT_TRUE(list["a"].missing());
}

TEST(JsonValue, SetReplacesTheLastOfEqualKeysOrAdds) {
    JsonValue o = JsonValue::object();
    o.add("k", number("1"));
    o.add("k", number("2"));
    o.set("k", number("3"));
    o.set("new", number("4"));
    EXPECT_EQ(membersOf(o), (Texts{"k=1", "k=3", "new=4"}));
}

// The scene loader edits the copies it takes of templates: the template must stay as it was.
TEST(JsonValue, EditingACopyLeavesTheOriginal) {
    JsonValue original = JsonValue::object();
    original.add("k", number("1"));
    JsonValue inner = JsonValue::array();
    inner.append(number("1"));
    original.add("inner", inner);

    JsonValue copy = original;
    copy.set("k", number("2"));
    copy.add("more", number("3"));
    // The inner list is taken out, edited and put back with set, so that both levels of the copy
    // differ from the original.
    JsonValue innerCopy = copy["inner"];
    innerCopy.append(number("2"));
    copy.set("inner", innerCopy);

    EXPECT_EQ(membersOf(original), (Texts{"k=1", "inner=[]"}));
    EXPECT_EQ(original["inner"].size(), 1u);
    EXPECT_EQ(inner.size(), 1u);
    EXPECT_EQ(membersOf(copy), (Texts{"k=2", "inner=[]", "more=3"}));
    EXPECT_EQ(copy["inner"].size(), 2u);

    // And the other way round: the original edited after the copy was taken.
    JsonValue before = original;
    original.set("k", number("9"));
    EXPECT_EQ(before["k"].text(), "1");
}

// The list goes from [1] to [1,[1]] and then to [1,[1],[1,[1]]]: each append adds the list as it
// stood before the call, so no cycle arises.
TEST(JsonValue, AddedToItselfHoldsWhatItWasThen) {
    JsonValue list = JsonValue::array();
    list.append(number("1"));
    list.append(list);
    list.append(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].size(), 1u);
    EXPECT_EQ(list[2].size(), 2u);
    EXPECT_EQ(list[2][1][0].text(), "1");
}

// add and set act on objects only and append on arrays only; elsewhere they do nothing. A missing
// value does not turn into an object when a key is set on it.
TEST(JsonValue, EditsOfOtherKindsLeaveTheValue) {
    JsonValue list = JsonValue::array();
    list.add("k", number("1"));
    list.set("k", number("1"));
    JsonValue o = JsonValue::object();
    o.append(number("1"));
    JsonValue s = JsonValue::scalar(Kind::string, "x");
    s.add("k", number("1"));
    s.append(number("1"));
    JsonValue none;
    none.set("k", number("1"));
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(o.size(), 0u);
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(s.text(), "x");
    EXPECT_TRUE(s["k"].missing());
    EXPECT_TRUE(none.missing());
    EXPECT_TRUE(none["k"].missing());
}

}  // namespace
}  // namespace cruscotto
