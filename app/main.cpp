// The program: the dashboard in a window, or `cruscotto --headless [...]` playing a script.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/command_line.hpp"
#include "app/config.hpp"
#include "app/config_check.hpp"
#include "app/desktop_runtime.hpp"
#include "app/headless_runner.hpp"
#include "app/install_layout.hpp"
#include "engine/scene_loader.hpp"
#include "platform/iio/iio_light_sensor.hpp"
#include "platform/linux/sysfs_backlight.hpp"
#include "platform/xdg/svg_program.hpp"

namespace fs = std::filesystem;

// Settles the command line, config file and assets folder in that order, then hands over to the
// config check, the window or the script runner. Failures met here give exit status 2.
int main(int argc, char** argv) {
    cruscotto::CommandLine options = cruscotto::parseCommandLine(
        argc, argv, std::string("cruscotto ") + CRUSCOTTO_VERSION, std::cout, std::cerr);
    // Tests whether a status is present, not its value, so a status of 0 also ends the program
    // here.
    if (options.exitStatus) return *options.exitStatus;
    const bool headless = options.headless, checkConfig = options.checkConfig;
    std::string scene = options.scene, dataDir = options.dataDir, assets = options.assets,
                config = options.config, script = options.script;

    // The headless runner reads the same config file as the dashboard, but never the user's
    // data directory unless told: it plays scripts.
    cruscotto::Environment env = [](const char* name) { return std::getenv(name); };
    cruscotto::ConfigLoader configLoader(env);
    // An empty name becomes nullopt, which tells the loader that no file was named.
    auto configured =
        configLoader.load(config.empty() ? std::nullopt : std::optional<std::string>(config));
    if (!configured.ok()) {
        std::cerr << "cruscotto: " << configured.error << "\n";
        return 2;
    }
    // The command line wins over the config file.
    cruscotto::Config c = configured.config;
    // An empty option leaves the config's value in place. This has to come before findAssets,
    // which reads c.paths.assets.
    if (!assets.empty()) c.paths.assets = assets;
    if (!dataDir.empty()) c.paths.data = dataDir;
    if (options.verbose) c.log.level = cruscotto::LogLevel::debug;
    const std::string executable = cruscotto::executablePath(argv[0]);
    auto found = cruscotto::findAssets(c.paths.assets, executable);
    // Runs before the test of found.dir, so the check receives the lookup even when no assets
    // folder was found.
    if (checkConfig)
        return cruscotto::checkConfig(
            {c, configured.source, found, configured.named, cruscotto::SysfsBacklight::allIn(),
             "/sys/class/backlight", cruscotto::IioLightSensor::allIn()},
            configLoader.keys(), env, executable, std::cout, std::cerr);
    if (!found.dir) {
        std::cerr << "cruscotto: " << found.missing() << "; name one with --assets DIR\n";
        return 2;
    }
    // From here on the path is the folder really found, which the default scene path below builds
    // on.
    c.paths.assets = *found.dir;
    if (auto svg = cruscotto::findSvgProgram(executable)) cruscotto::SvgProgram::use(*svg);
    if (!headless) {
        cruscotto::DesktopOptions options;
        options.scenePath = scene;
        return cruscotto::runDesktop(c, options, std::cerr);
    }
    // Only the headless path fills in the default scene; runDesktop gets the option as given, even
    // when empty.
    if (scene.empty()) scene = c.paths.assets + "/scenes/dashboard.json";
    try {
        cruscotto::HeadlessOptions options;
        options.scenePath = scene;
        options.assetsDir = c.paths.assets;
        // Takes the command line's value, not c.paths.data, so a data folder set in the config
        // file is not used. Empty makes the runner use a temporary one.
        options.dataDir = dataDir;
        // Like the data directory: the user's cache folder only when the config names one.
        if (c.paths.cache != configLoader.defaults().config.paths.cache)
            options.cacheDir = c.paths.cache;
        // The overrides above touched only paths and the log level in c, so the app section is the
        // same in both copies.
        options.config = configured.config.app;
        cruscotto::HeadlessRunner runner(options, std::cout);
        // Without a script file the lines come from standard input, and the script folder stays at
        // its default, ".".
        if (script.empty()) return runner.run(std::cin, std::cerr);
        std::ifstream in(script);
        if (!in) {
            std::cerr << "cruscotto: cannot read script " << script << "\n";
            return 2;
        }
        // Passes the script's own folder along: for demo/a.txt that is demo.
        return runner.run(in, std::cerr, fs::path(script).parent_path().string());
    } catch (const cruscotto::SceneLoadError& e) {
        // A refused scene gets its own wording, but the same exit status as other errors.
        std::cerr << "cruscotto: scene refused: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "cruscotto: " << e.what() << "\n";
        return 2;
    }
}
