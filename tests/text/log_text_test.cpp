/*
 * Checks the two ways text is made fit for a log line: logExcerpt, short and plain ASCII, and
 * logQuote, longer and keeping UTF-8 characters. Both tables share ExcerptCase, with the input
 * first and the expected result second.
 */
#include "text/log_text.hpp"

#include <gtest/gtest.h>

namespace cruscotto {
namespace {

struct ExcerptCase {
    std::string text;
    std::string excerpt;
};

class LogExcerpt : public ::testing::TestWithParam<ExcerptCase> {};

TEST_P(LogExcerpt, IsOnePrintableLineOfFortyBytesAtMost) {
    EXPECT_EQ(logExcerpt(GetParam().text), GetParam().excerpt);
}

// Replacement goes byte by byte, so the two bytes of an accented letter give two question marks.
// The dots come on top of the forty bytes. The explicit length 3 keeps the zero byte in the
// string.
INSTANTIATE_TEST_SUITE_P(
    Texts, LogExcerpt,
    ::testing::Values(ExcerptCase{"", ""}, ExcerptCase{"45.5", "45.5"},
                      ExcerptCase{"two\nlines\r\tand a bell\a", "two?lines??and a bell?"},
                      ExcerptCase{"Citt\xC3\xA0", "Citt??"},
                      ExcerptCase{std::string(40, 'x'), std::string(40, 'x')},
                      ExcerptCase{std::string(41, 'x'), std::string(40, 'x') + "..."},
                      ExcerptCase{std::string("a\0b", 3), "a?b"}));

class LogQuote : public ::testing::TestWithParam<ExcerptCase> {};

TEST_P(LogQuote, IsOneLineOfAboutThreeHundredBytesInWholeCharacters) {
    EXPECT_EQ(logQuote(GetParam().text), GetParam().excerpt);
}

// Here a control character of two bytes gives one question mark, as does a byte that isn't UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Texts, LogQuote,
    ::testing::Values(ExcerptCase{"", ""},
                      ExcerptCase{"two\nlines\r\tand a bell\a", "two?lines??and a bell?"},
                      ExcerptCase{"Citt\xC3\xA0 \xC2\x85 \xFF", "Citt\xC3\xA0 ? ?"},
                      ExcerptCase{std::string(300, 'x'), std::string(300, 'x')},
                      ExcerptCase{std::string(200000, 'x'),
                                  std::string(300, 'x') + "... (200000 bytes)"},
                      // 299 bytes, then a character of two that would pass 300: it goes whole.
                      ExcerptCase{std::string(299, 'x') + "\xC3\xA0",
                                  std::string(299, 'x') + "... (301 bytes)"}));

}  // namespace
}  // namespace cruscotto
