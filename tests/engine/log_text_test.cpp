/*
 * Checks that logExcerpt turns bytes other than printable ASCII into '?' and cuts a text after
 * forty bytes, with "..." added on top.
 */
#include "engine/log_text.hpp"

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

INSTANTIATE_TEST_SUITE_P(
    Texts, LogExcerpt,
    ::testing::Values(ExcerptCase{"", ""}, ExcerptCase{"45.5", "45.5"},
                      ExcerptCase{"two\nlines\r\tand a bell\a", "two?lines??and a bell?"},
                      ExcerptCase{"Citt\xC3\xA0", "Citt??"},
                      ExcerptCase{std::string(40, 'x'), std::string(40, 'x')},
                      ExcerptCase{std::string(41, 'x'), std::string(40, 'x') + "..."},
                      ExcerptCase{std::string("a\0b", 3), "a?b"}));

}  // namespace
}  // namespace cruscotto
