#pragma once
// The config file (TOML): window, paths and the AppConfig. Every key lives in one table
// (configKeys() in app/config_keys.cpp), so a new key is one line there and one line in
// the README. A file with an unknown key, a value of the wrong type or out of range is refused
// as a whole, with a message naming the key: the program never starts half-configured.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/app_config.hpp"
#include "platform/common/xdg_folders.hpp"
#include "platform/log.hpp"

namespace cruscotto {

struct WindowConfig {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // OpenGL 3.3 core, else OpenGL ES 3.0 (automatic); or only the one named.
    enum class Gl { automatic, desktop, es };
    Gl gl = Gl::automatic;
};

struct PathConfig {
    std::string data;    // the persistent data directory (settings.txt lives here)
    std::string assets;  // scenes/, resources/, sounds/
    std::string cache;   // map replies and tiles, the last weather
};

// What the window program prints on standard error: the debug lines only when asked for.
struct LogConfig {
    LogLevel level = LogLevel::warning;
};

struct Config {
    AppConfig app;
    WindowConfig window;
    PathConfig paths;
    LogConfig log;

    // The section of the config a key's member belongs to.
    template <class Section>
    Section& section();
    template <class Section>
    const Section& section() const {
        return const_cast<Config*>(this)->section<Section>();
    }
};

template <>
inline AppConfig& Config::section<AppConfig>() {
    return app;
}
template <>
inline WindowConfig& Config::section<WindowConfig>() {
    return window;
}
template <>
inline PathConfig& Config::section<PathConfig>() {
    return paths;
}
template <>
inline LogConfig& Config::section<LogConfig>() {
    return log;
}
template <>
inline HttpConfig& Config::section<HttpConfig>() {
    return app.http;
}
template <>
inline LocationConfig& Config::section<LocationConfig>() {
    return app.location;
}
template <>
inline MapConfig& Config::section<MapConfig>() {
    return app.map;
}
template <>
inline CacheConfig& Config::section<CacheConfig>() {
    return app.cache;
}
template <>
inline UnitsConfig& Config::section<UnitsConfig>() {
    return app.units;
}
template <>
inline LookConfig& Config::section<LookConfig>() {
    return app.look;
}
template <>
inline DisplayConfig& Config::section<DisplayConfig>() {
    return app.display;
}
template <>
inline TripsConfig& Config::section<TripsConfig>() {
    return app.trips;
}
template <>
inline DriveLogConfig& Config::section<DriveLogConfig>() {
    return app.driveLog;
}

// One key of the file: where it goes and how its value is checked.
struct ConfigKey {
    using Value = std::variant<std::string, long long, double, bool, std::vector<std::string>>;
    // port: a TCP port, written as an integer or as a string of digits, kept as text.
    enum class Kind { text, integer, number, boolean, textList, path, choice, port };

    std::string name;  // "window.width"
    Kind kind = Kind::text;
    // Stores a value the loader has checked against kind and range.
    std::function<void(Config&, const Value&)> store;
    // The current value as TOML would write it (for the README check and error-free echo).
    std::function<std::string(const Config&)> show;
    std::string environment;             // a variable that overrides the file, or empty
    bool secret = false;                 // never shown
    long long minimum = 0, maximum = 0;  // integers: the accepted range when minimum < maximum
    // Numbers are always finite; when lowest < highest they must lie between the two, above
    // lowest rather than at it when lowestExcluded.
    double lowest = 0, highest = 0;
    bool lowestExcluded = false;
    std::vector<std::string> choices;  // the words a choice key accepts
    // Why the loaded config cannot work with this key's value, or empty. Asked once every key
    // is in, and only while the key is used: a config that can never work is refused.
    std::function<std::string(const Config&)> fault;
    // The key matters only while the choice key usedWith has one of usedWithWords
    // (map.tile_url only with map.source = "xyz"); empty: always.
    std::string usedWith;
    std::vector<std::string> usedWithWords;

    ConfigKey& fromEnvironment(std::string variable) {
        environment = std::move(variable);
        return *this;
    }
    ConfigKey& hidden() {
        secret = true;
        return *this;
    }
    ConfigKey& range(long long lo, long long hi) {
        minimum = lo;
        maximum = hi;
        return *this;
    }
    ConfigKey& between(double lo, double hi) {
        lowest = lo;
        highest = hi;
        return *this;
    }
    ConfigKey& above(double lo, double hi) {
        lowestExcluded = true;
        return between(lo, hi);
    }
    ConfigKey& onlyWith(std::string choiceKey, std::vector<std::string> words) {
        usedWith = std::move(choiceKey);
        usedWithWords = std::move(words);
        return *this;
    }
};

namespace configdetail {
std::string showText(const std::string& v);
std::string showList(const std::vector<std::string>& v);
std::string showNumber(double v);
std::string showInteger(long long v);

template <class Section, class M, class Stored>
ConfigKey makeKey(std::string name, ConfigKey::Kind kind, M Section::*member,
                  std::function<std::string(const M&)> show) {
    ConfigKey k;
    k.name = std::move(name);
    k.kind = kind;
    k.store = [member](Config& c, const ConfigKey::Value& v) {
        c.section<Section>().*member = static_cast<M>(std::get<Stored>(v));
    };
    k.show = [member, show](const Config& c) { return show(c.section<Section>().*member); };
    return k;
}
}  // namespace configdetail

template <class Section>
ConfigKey key(std::string name, std::string Section::*member) {
    return configdetail::makeKey<Section, std::string, std::string>(
        std::move(name), ConfigKey::Kind::text, member, configdetail::showText);
}
template <class Section>
ConfigKey key(std::string name, int Section::*member) {
    return configdetail::makeKey<Section, int, long long>(
               std::move(name), ConfigKey::Kind::integer, member,
               [](const int& v) { return configdetail::showInteger(v); })
        .range(-2147483648LL, 2147483647LL);
}
template <class Section>
ConfigKey key(std::string name, long Section::*member) {
    return configdetail::makeKey<Section, long, long long>(
        std::move(name), ConfigKey::Kind::integer, member,
        [](const long& v) { return configdetail::showInteger(v); });
}
template <class Section>
ConfigKey key(std::string name, bool Section::*member) {
    return configdetail::makeKey<Section, bool, bool>(
        std::move(name), ConfigKey::Kind::boolean, member,
        [](const bool& v) { return std::string(v ? "true" : "false"); });
}
template <class Section>
ConfigKey key(std::string name, float Section::*member) {
    return configdetail::makeKey<Section, float, double>(
        std::move(name), ConfigKey::Kind::number, member,
        [](const float& v) { return configdetail::showNumber(v); });
}
template <class Section>
ConfigKey key(std::string name, double Section::*member) {
    return configdetail::makeKey<Section, double, double>(
        std::move(name), ConfigKey::Kind::number, member,
        [](const double& v) { return configdetail::showNumber(v); });
}
template <class Section>
ConfigKey key(std::string name, std::vector<std::string> Section::*member) {
    return configdetail::makeKey<Section, std::vector<std::string>, std::vector<std::string>>(
        std::move(name), ConfigKey::Kind::textList, member, configdetail::showList);
}
// One of a few words, each standing for a value of the member ("gpsd", "replay", ...).
template <class Section, class M>
ConfigKey choiceKey(std::string name, M Section::*member,
                    std::vector<std::pair<std::string, M>> words) {
    ConfigKey k;
    k.name = std::move(name);
    k.kind = ConfigKey::Kind::choice;
    for (auto& w : words) k.choices.push_back(w.first);
    k.store = [member, words](Config& c, const ConfigKey::Value& v) {
        for (auto& w : words)
            if (w.first == std::get<std::string>(v)) c.section<Section>().*member = w.second;
    };
    k.show = [member, words](const Config& c) {
        for (auto& w : words)
            if (w.second == c.section<Section>().*member) return configdetail::showText(w.first);
        return std::string("?");
    };
    return k;
}
// A string key whose value rule refuses with its reason (empty when it can work).
template <class Section>
ConfigKey checkedKey(std::string name, std::string Section::*member,
                     std::function<std::string(const std::string&)> rule) {
    ConfigKey k = key(std::move(name), member);
    k.fault = [member, rule](const Config& c) { return rule(c.section<Section>().*member); };
    return k;
}

// A directory or file: "~/" is the home directory, a relative path is taken from the folder of
// the config file that names it.
template <class Section>
ConfigKey pathKey(std::string name, std::string Section::*member) {
    return configdetail::makeKey<Section, std::string, std::string>(
        std::move(name), ConfigKey::Kind::path, member, configdetail::showText);
}

// A TCP port (1 to 65535) kept as text, as getaddrinfo wants it: `2947` and `"2947"` alike.
template <class Section>
ConfigKey portKey(std::string name, std::string Section::*member) {
    ConfigKey k;
    k.name = std::move(name);
    k.kind = ConfigKey::Kind::port;
    k.store = [member](Config& c, const ConfigKey::Value& v) {
        c.section<Section>().*member = configdetail::showInteger(std::get<long long>(v));
    };
    k.show = [member](const Config& c) { return c.section<Section>().*member; };
    return k.range(1, 65535);
}

// Every key the program knows.
const std::vector<ConfigKey>& configKeys();

// Empty while k is used by c, else the choice that leaves it out (`map.source = "wms"`).
std::string unusedWith(const ConfigKey& k, const Config& c, const std::vector<ConfigKey>& keys);

struct ConfigResult {
    Config config;
    std::string error;            // empty when the config is good
    std::string source;           // the file read, or empty when none was
    std::set<std::string> named;  // the keys the file names
    bool ok() const { return error.empty(); }
};

class ConfigLoader {
public:
    explicit ConfigLoader(Environment env = {}, std::vector<ConfigKey> keys = configKeys());

    // $XDG_CONFIG_HOME/cruscotto/config.toml (or ~/.config/...): the user's file.
    std::string defaultPath() const;
    // explicitPath: from --config; a file named there must exist. Without it, the first file of
    // configSearchPath (the user's, then the system's), or the defaults when there is none.
    ConfigResult load(const std::optional<std::string>& explicitPath) const;
    // Text of a TOML document; baseDir resolves relative paths. Defaults first, then the text,
    // then the environment overrides.
    ConfigResult parse(std::string_view text, std::string_view sourceName,
                       const std::string& baseDir) const;
    // The defaults, with the environment overrides.
    ConfigResult defaults() const;

    const std::vector<ConfigKey>& keys() const { return keys_; }

private:
    Config baseConfig() const;
    std::optional<std::string> applyEnvironment(Config& c) const;
    const char* getenv(const char* name) const;

    Environment env_;
    std::vector<ConfigKey> keys_;
};

// "~/x" with HOME; relative paths against base (when base is not empty).
std::string expandPath(std::string_view path, const std::string& home, const std::string& base);

}  // namespace cruscotto
