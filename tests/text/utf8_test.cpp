#include "text/utf8.hpp"

#include <gtest/gtest.h>

namespace cruscotto {
namespace {

struct Utf8Case {
    const char* text;
    std::u32string decoded;
};

class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, GivesEachCharacterOrOneReplacementPerBadByte) {
    EXPECT_EQ(utf8::decode(GetParam().text), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Decoding,
    ::testing::Values(Utf8Case{"Ab", U"Ab"}, Utf8Case{"Citt\xC3\xA0", U"Citt\u00E0"},
                      Utf8Case{"\xE2\x82\xAC", U"\u20AC"},
                      Utf8Case{"\xF0\x9F\x98\x80!", U"\U0001F600!"},
                      // A stray continuation byte, a bad lead byte.
                      Utf8Case{"a\x80z", U"a\uFFFDz"}, Utf8Case{"\xFFz", U"\uFFFDz"},
                      // Cut short at the end, broken in the middle: the bytes after the lead
                      // are read again as characters of their own.
                      Utf8Case{"z\xE2\x82", U"z\uFFFD\uFFFD"}, Utf8Case{"\xC3z", U"\uFFFDz"},
                      Utf8Case{"", U""}));

TEST(Utf8, StepsByTheLengthOfEachCharacter) {
    const std::string text = "a\xC3\xA0\xE2\x82\xAC\xF0\x9F\x98\x80\x80";
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < text.size(); i += utf8::at(text, i).length)
        lengths.push_back(utf8::at(text, i).length);
    EXPECT_EQ(lengths, (std::vector<std::size_t>{1, 2, 3, 4, 1}));
}

}  // namespace
}  // namespace cruscotto
