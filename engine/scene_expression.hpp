#pragma once
// Arithmetic in scene files: "=cos(i * 45) * 1.2". Numbers, variables, + - * / %, parentheses,
// sin cos (degrees), floor, abs, min, max, pi. Throws std::runtime_error naming the fault.
#include <map>
#include <string>
#include <string_view>

namespace cruscotto {

using SceneVariables = std::map<std::string, double, std::less<>>;

double evaluateSceneExpression(std::string_view text, const SceneVariables& vars);
// Replaces every "{expr}" in text by the expression's value as an integer.
std::string substituteSceneExpressions(std::string_view text, const SceneVariables& vars);

}  // namespace cruscotto
