/*
 * Runs a script through a HeadlessRunner on string streams and splits the printed text into lines,
 * which a test then searches by whole line or by prefix.
 */
#include "tests/app/played_script.hpp"

#include <algorithm>
#include <sstream>

namespace cruscotto::testing {

bool PlayedScript::has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Asking rfind to start at 0 limits it to a match at the very start of the line. Matches keep the
// order of printing, so callers may index them.
std::vector<std::string> PlayedScript::matching(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

HeadlessOptions defaultSceneOptions() {
    HeadlessOptions o;
    o.assetsDir = CRUSCOTTO_ASSETS_DIR;
    o.scenePath = o.assetsDir + "/scenes/dashboard.json";
    return o;
}

PlayedScript playScript(const std::string& script, HeadlessOptions options) {
    std::ostringstream out, err;
    HeadlessRunner runner(std::move(options), out);
    std::istringstream in(script);
    PlayedScript played;
    played.status = runner.run(in, err);
    played.err = err.str();
    std::istringstream text(out.str());
    // The newline that ends the output adds no empty line.
    for (std::string l; std::getline(text, l);) played.lines.push_back(l);
    return played;
}

}  // namespace cruscotto::testing
