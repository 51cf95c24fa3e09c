/*
 * Checks that text for the log comes out as printable ASCII of limited length, with a question
 * mark for each byte outside that range.
 */
#include "platform/printable.hpp"

#include <gtest/gtest.h>

namespace cruscotto {
namespace {

struct PrintableCase {
    std::string text;
    std::string shown;
};

class Printable : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, KeepsALogLineOnOneLineOfPlainText) {
    EXPECT_EQ(printable(GetParam().text), GetParam().shown);
}

// The è is two bytes and so gives two marks, the escape byte a third. Forty characters pass whole;
// a longer text keeps forty and gains three dots.
INSTANTIATE_TEST_SUITE_P(
    Texts, Printable,
    ::testing::Values(PrintableCase{"", ""}, PrintableCase{"10d ~", "10d ~"},
                      PrintableCase{"a\nb\rc\td", "a?b?c?d"},
                      PrintableCase{std::string("x\0y\x7f", 4), "x?y?"},
                      PrintableCase{"caff\xc3\xa8\x1b[2J", "caff???[2J"},
                      PrintableCase{std::string(40, 'a'), std::string(40, 'a')},
                      PrintableCase{std::string(41, 'a') + "\n", std::string(40, 'a') + "..."}));

}  // namespace
}  // namespace cruscotto
