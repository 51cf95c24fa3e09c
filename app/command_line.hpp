#pragma once
// The program's command line: the options of the window and of the headless runner.
#include <optional>
#include <ostream>
#include <string>

namespace cruscotto {

struct CommandLine {
    bool headless = false;
    std::string scene, dataDir, assets, config, script;
    // Set when the program ends here: 0 after --help (the usage went to out), 2 after an
    // unknown option or a bad value (the fault and the usage went to err).
    std::optional<int> exitStatus;
};

CommandLine parseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err);

}  // namespace cruscotto
