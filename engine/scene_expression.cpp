/*
 * Evaluates arithmetic written in scene text, either alone or inside braces within a longer
 * string. The parser computes while it reads, with one method per level of precedence: sum() calls
 * product(), which calls unary(), then primary(), which returns to sum() for brackets and
 * arguments. Errors are thrown as runtime_error with the whole expression quoted.
 */
#include "engine/scene_expression.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/portable_math.hpp"

namespace cruscotto {

namespace {

constexpr double pi = 3.14159265358979323846;

class Parser {
public:
    Parser(std::string_view s, const SceneVariables& v) : s_(s), vars_(v) {}

    double parse() {
        double v = sum();
        skip();
        // Text left over is an error: "2 3" reads 2 and then fails at the 3.
        if (at_ != s_.size()) fail("unexpected '" + std::string(1, s_[at_]) + "'");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error("expression \"" + std::string(s_) + "\": " + why);
    }
    void skip() {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
    }
    bool eat(char c) {
        skip();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Looping instead of recursing groups from the left, so 10 - 4 - 3 is 3.
    double sum() {
        double v = product();
        for (;;) {
            if (eat('+'))
                v += product();
            else if (eat('-'))
                v -= product();
            else
                return v;
        }
    }
    double product() {
        double v = unary();
        for (;;) {
            if (eat('*')) {
                v *= unary();
            } else if (eat('/')) {
                double d = unary();
                if (d == 0) fail("division by zero");
                v /= d;
            } else if (eat('%')) {
                double d = unary();
                if (d == 0) fail("division by zero");
                // The result takes the sign of the left operand: -7 % 3 is -1.
                v = std::fmod(v, d);
            } else {
                return v;
            }
        }
    }
    double unary() {
        // Calls itself, so signs may be stacked: --2 is 2.
        if (eat('-')) return -unary();
        if (eat('+')) return unary();
        return primary();
    }
    double primary() {
        skip();
        if (eat('(')) {
            double v = sum();
            if (!eat(')')) fail("missing ')'");
            return v;
        }
        if (at_ < s_.size() &&
            (std::isdigit(static_cast<unsigned char>(s_[at_])) || s_[at_] == '.')) {
            double v = 0;
            // Signs were taken by unary(). Exponents are read too, so 2e3 is 2000, while a lone
            // dot is a bad number.
            auto [end, ec] = std::from_chars(s_.data() + at_, s_.data() + s_.size(), v);
            if (ec != std::errc()) fail("bad number");
            at_ = size_t(end - s_.data());
            return v;
        }
        size_t start = at_;
        while (at_ < s_.size() &&
               (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_'))
            ++at_;
        std::string name(s_.substr(start, at_ - start));
        if (name.empty())
            fail(at_ < s_.size() ? "unexpected '" + std::string(1, s_[at_]) + "'"
                                 : "unexpected end");
        // The bracket alone decides between function and variable, so a variable may share a
        // function's name.
        if (eat('(')) {
            double a = sum();
            double b = 0;
            bool two = eat(',');
            if (two) b = sum();
            if (!eat(')')) fail("missing ')'");
            // Angles are in degrees: sin(30) is about 0.5. A wrong number of arguments falls
            // through to the unknown function error.
            if (name == "sin" && !two) return portable::sin(a * pi / 180);
            if (name == "cos" && !two) return portable::cos(a * pi / 180);
            if (name == "floor" && !two) return std::floor(a);
            if (name == "abs" && !two) return std::fabs(a);
            if (name == "min" && two) return std::min(a, b);
            if (name == "max" && two) return std::max(a, b);
            fail("unknown function " + name);
        }
        // Tested before the variables, so a variable called pi is never read.
        if (name == "pi") return pi;
        auto it = vars_.find(name);
        if (it == vars_.end()) fail("unknown variable " + name);
        return it->second;
    }

    // Both refer to the caller's data, so a parser must not outlive the call that made it.
    std::string_view s_;
    const SceneVariables& vars_;
    size_t at_ = 0;
};

}  // namespace

double evaluateSceneExpression(std::string_view text, const SceneVariables& vars) {
    return Parser(text, vars).parse();
}

std::string substituteSceneExpressions(std::string_view text, const SceneVariables& vars) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t open = text.find('{', at);
        if (open == std::string_view::npos) break;
        // The first closing brace ends the expression, so braces do not nest.
        size_t close = text.find('}', open);
        if (close == std::string_view::npos)
            throw std::runtime_error("unclosed '{' in \"" + std::string(text) + "\"");
        out += text.substr(at, open - at);
        double v = evaluateSceneExpression(text.substr(open + 1, close - open - 1), vars);
        // Rounded to a whole number, halves away from zero: with i = 2, "led{i+1}" gives led3, and
        // {i+0.5} gives 3.
        out += std::to_string(static_cast<long long>(std::llround(v)));
        at = close + 1;
    }
    // The rest after the last expression, or the whole text if it had none; a closing brace out
    // here is copied as it is.
    out += text.substr(at);
    return out;
}

}  // namespace cruscotto
