/*
 * Prints the effective config by running every key's show function twice, on the config in use and
 * on a rebuilt set of defaults, and derives the origin from the difference. A missing assets
 * folder ends it before anything is written to out.
 */
#include "app/config_check.hpp"

#include <set>

namespace cruscotto {

namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

}  // namespace

int checkConfig(const ConfigCheck& check, const std::vector<ConfigKey>& keys,
                const Environment& env, const std::string& executable, std::ostream& out,
                std::ostream& err) {
    if (!check.assets.dir) {
        err << "cruscotto: paths.assets: " << check.assets.missing() << "\n";
        return 2;
    }
    Config used = check.used;
    used.paths.assets = *check.assets.dir;

    // The built-in values: the defaults without the variables that override keys.
    std::set<std::string> overrides;
    for (const auto& k : keys)
        if (!k.environment.empty()) overrides.insert(k.environment);
    // Hides just the variables that override keys. Others, such as HOME, still pass, so the
    // default folders match this machine and are not reported as set.
    Environment plain = [&](const char* name) -> const char* {
        return overrides.count(name) ? nullptr : env(name);
    };
    Config defaults = ConfigLoader(plain, keys).defaults().config;
    // A provider's own service is the built-in value of weather.service_url.
    defaults.app.weatherProvider = used.app.weatherProvider;
    // A folder found without any setting then compares equal and shows as default.
    if (auto found = findAssets("", executable).dir) defaults.paths.assets = *found;

    if (check.source.empty())
        out << "# no config file (looked in " << joined(configSearchPath(env)) << ")\n";
    else
        out << "# config file: " << check.source << "\n";
    for (const auto& k : keys) {
        std::string value = k.show(used);
        std::string origin =
            check.named.count(k.name) || value != k.show(defaults) ? "set" : "default";
        const char* variable = k.environment.empty() ? nullptr : env(k.environment.c_str());
        // Comes after the comparison because a variable overrides the file, so it replaces "set".
        if (variable && *variable) origin = "from " + k.environment;
        if (std::string choice = unusedWith(k, used, keys); !choice.empty())
            origin += "; unused with " + choice;
        // show returns quoted text, so an empty secret is the two quotes. It stays visible to tell
        // that no key is given; the fixed mask hides the length of others.
        if (k.secret) value = value == "\"\"" ? value : "\"********\"";
        out << k.name << " = " << value << "  # " << origin << "\n";
    }
    if (check.backlights.empty())
        out << "# no backlight in " << check.backlightClass << "\n";
    else
        out << "# backlights: " << joined(check.backlights) << " (\"auto\" takes the first)\n";
    if (check.lightSensors.empty())
        out << "# no light sensor in " << check.lightSensorBus << "\n";
    else
        out << "# light sensors: " << joined(check.lightSensors) << " (\"auto\" takes the first)\n";
    return 0;
}

}  // namespace cruscotto
