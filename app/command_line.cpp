/*
 * Reads the program's arguments into a CommandLine by binding each option to one of its fields,
 * then turns the exceptions of CLI11 into an exit status and printed text. Nothing here ends the
 * process: the caller has to look at exitStatus first and stop when it is set.
 */
#include "app/command_line.hpp"

#include <CLI/CLI.hpp>

namespace cruscotto {

CommandLine parseCommandLine(int argc, const char* const* argv, const std::string& version,
                             std::ostream& out, std::ostream& err) {
    CommandLine c;
    CLI::App cli{"Cruscotto: a home screen drawn as a 3D car dashboard", "cruscotto"};
    cli.set_version_flag("--version", version);
    cli.add_flag("--check-config", c.checkConfig,
                 "print every config key as it would be used (secrets masked) and exit");
    cli.add_flag("--headless", c.headless, "run without a window, playing a script");
    cli.add_flag("--verbose", c.verbose,
                 "print the debug log too (the window program; the headless runner prints it all)");
    cli.add_option("--scene", c.scene, "scene file (default: ASSETS/scenes/dashboard.json)");
    cli.add_option("--data-dir", c.dataDir, "persistent data directory");
    cli.add_option("--assets", c.assets, "assets directory");
    cli.add_option("--config", c.config, "config file");
    cli.add_option("--script", c.script, "headless script (default: standard input)");
    // Requests for help and the version arrive as exceptions derived from ParseError, so their
    // handlers have to stand before the general one; otherwise --help would end with 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << cli.help();
        c.exitStatus = 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        c.exitStatus = 0;
    } catch (const CLI::ParseError& e) {
        // The same status as every other refusal at start (a bad config, a bad script).
        err << "cruscotto: " << e.what() << "\n" << cli.help();
        c.exitStatus = 2;
    }
    return c;
}

}  // namespace cruscotto
