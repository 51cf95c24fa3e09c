#include "text/url_encoding.hpp"

#include <gtest/gtest.h>

namespace cruscotto {
namespace {

struct MaskCase {
    const char* secret;
    const char* text;
    const char* masked;
};

class MaskSecret : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskSecret, HidesEveryFormAUrlGivesTheSecret) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(maskSecret(c.text, c.secret), c.masked) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MaskSecret,
    ::testing::Values(
        MaskCase{"0123abcd", "/weather?APPID=0123abcd", "/weather?APPID=***"},
        // Percent-encoded as our encoder writes it, in lower case, or a byte at a time.
        MaskCase{"a+b/c=", "APPID=a%2Bb%2Fc%3D&x", "APPID=***&x"},
        MaskCase{"a+b/c=", "APPID=a%2bb%2fc%3d&x", "APPID=***&x"},
        MaskCase{"a+b/c=", "APPID=a%2Bb/c%3d", "APPID=***"},
        MaskCase{"key", "k%65%79 and %4B%45%59", "*** and %4B%45%59"},
        // A blank as "+", as %20 or as it is.
        MaskCase{"my key", "q=my+key|my%20key|my key", "q=***|***|***"},
        // A "%" of the secret as it is or as %25.
        MaskCase{"50%off", "50%25off and 50%off", "*** and ***"},
        MaskCase{"%25", "x=%25 y=%2525", "x=*** y=***"},
        // Every place, and nothing that is only part of the secret.
        MaskCase{"abc", "abcabc ab abd", "****** ab abd"}, MaskCase{"abc", "a%2", "a%2"},
        MaskCase{"", "nothing to hide", "nothing to hide"}));

}  // namespace
}  // namespace cruscotto
