#pragma once
// The program's command line: the options of the window and of the headless runner.
#include <optional>
#include <ostream>
#include <string>

namespace cruscotto {

struct CommandLine {
    bool headless = false, checkConfig = false;
    // The window program prints its debug lines too.
    bool verbose = false;
    std::string scene, dataDir, assets, config, script;
    // Set when the program ends here: 0 after --help or --version (the usage or the version went
    // to out), 2 after an unknown option or a bad value (the fault and the usage went to err).
    std::optional<int> exitStatus;
};

// version: what --version prints.
CommandLine parseCommandLine(int argc, const char* const* argv, const std::string& version,
                             std::ostream& out, std::ostream& err);

}  // namespace cruscotto
