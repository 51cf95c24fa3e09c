/*
 * Builds one Config out of built-in values, TOML text and environment variables, driven by the
 * table of ConfigKey entries the loader holds. load picks a path and reads its bytes; parse starts
 * from baseConfig, walks the document and hands each accepted value to the store function of its
 * key. Environment overrides follow, and the fault functions come last because they may compare
 * several keys. The first fault ends the work and lands in the error field, with the config
 * perhaps partly filled, so callers must look at ok() first.
 */
#include "app/config.hpp"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/install_layout.hpp"
#include "text/number_format.hpp"
#include "text/utf8.hpp"

namespace cruscotto {

namespace configdetail {
std::string showText(const std::string& v) {
    std::string out = "\"";
    for (size_t at = 0; at < v.size();) {
        const utf8::Character c = utf8::at(v, at);
        const char32_t cp = c.codePoint;
        // Control characters as TOML escapes them, so the value reads as it would be written.
        if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0)) {
            static constexpr const char* shortForms[] = {"b", "t", "n", nullptr, "f", "r"};
            const char* shortForm = cp >= 8 && cp <= 13 ? shortForms[cp - 8] : nullptr;
            out += shortForm ? std::string("\\") + shortForm : fmt::format("\\u{:04X}", int(cp));
        } else {
            if (cp == '"' || cp == '\\') out += '\\';
            out.append(v, at, c.length);
        }
        at += c.length;
    }
    return out + "\"";
}
std::string showList(const std::vector<std::string>& v) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + showText(v[i]);
    return out + "]";
}
std::string showNumber(double v) { return numbers::general(v); }
std::string showInteger(long long v) { return numbers::integer(v); }
}  // namespace configdetail

namespace {

std::string kindText(ConfigKey::Kind kind) {
    switch (kind) {
        case ConfigKey::Kind::text:
            return "a string";
        case ConfigKey::Kind::path:
            return "a path (string)";
        case ConfigKey::Kind::integer:
            return "an integer";
        case ConfigKey::Kind::number:
            return "a number";
        case ConfigKey::Kind::boolean:
            return "true or false";
        case ConfigKey::Kind::textList:
            return "an array of strings";
        case ConfigKey::Kind::choice:
            return "one of the listed words";
        case ConfigKey::Kind::port:
            return "a port number";
    }
    return "a value";
}

// The node as the key's kind, or none when it is of another type.
std::optional<ConfigKey::Value> convert(const ConfigKey& k, const toml::node& node) {
    using Kind = ConfigKey::Kind;
    switch (k.kind) {
        case Kind::text:
        case Kind::path:
        case Kind::choice:
            if (auto* s = node.as_string()) return ConfigKey::Value(s->get());
            return std::nullopt;
        case Kind::integer:
            if (auto* i = node.as_integer()) return ConfigKey::Value((long long)i->get());
            return std::nullopt;
        case Kind::number:
            if (auto* f = node.as_floating_point()) return ConfigKey::Value(f->get());
            // A number key may be written without a decimal point: 5 is stored as 5.0. The reverse
            // does not hold, so 5.0 is refused for an integer key.
            if (auto* i = node.as_integer()) return ConfigKey::Value(double(i->get()));
            return std::nullopt;
        case Kind::boolean:
            if (auto* b = node.as_boolean()) return ConfigKey::Value(b->get());
            return std::nullopt;
        case Kind::port:
            if (auto* i = node.as_integer()) return ConfigKey::Value((long long)i->get());
            if (auto* s = node.as_string()) {
                const std::string& t = s->get();
                // Digits only: no sign, blank or service name.
                if (t.empty() || t.size() > 5 ||
                    t.find_first_not_of("0123456789") != std::string::npos)
                    return std::nullopt;
                // Five digits at most, so stoll cannot overflow. "00080" gives 80, while "0" and
                // "99999" pass here and are refused by the range check in parse.
                return ConfigKey::Value(std::stoll(t));
            }
            return std::nullopt;
        case Kind::textList: {
            auto* a = node.as_array();
            if (!a) return std::nullopt;
            std::vector<std::string> items;
            for (auto& item : *a) {
                auto* s = item.as_string();
                // One item of another type refuses the whole list; an empty array is a valid empty
                // list.
                if (!s) return std::nullopt;
                items.push_back(s->get());
            }
            return ConfigKey::Value(std::move(items));
        }
    }
    return std::nullopt;
}

// Why a number is refused, or none. Written so that NaN is refused by every range.
std::optional<std::string> outOfRange(const ConfigKey& k, double v) {
    // Equal bounds, as in a key that never called between or above, mean no range: then only NaN
    // and the infinities are refused.
    if (!(k.lowest < k.highest)) {
        if (std::isfinite(v)) return std::nullopt;
        return "expected a finite number";
    }
    // With above(0, 1000), 0 is refused and 1000 accepted. A comparison with NaN is false, so low
    // is false and the value falls through to the message.
    const bool low = k.lowestExcluded ? v > k.lowest : v >= k.lowest;
    if (low && v <= k.highest) return std::nullopt;
    return "expected a number " +
           std::string(k.lowestExcluded ? "above " + numbers::general(k.lowest) + ", at most "
                                        : "from " + numbers::general(k.lowest) + " to ") +
           numbers::general(k.highest);
}

}  // namespace

// Finds the choice key by name and compares its shown text with each allowed word in the same
// quoted form. With the provider set to open-meteo, weather.icon_url yields weather.provider =
// "open-meteo".
std::string unusedWith(const ConfigKey& k, const Config& c, const std::vector<ConfigKey>& keys) {
    if (k.usedWith.empty()) return {};
    for (const auto& choice : keys) {
        if (choice.name != k.usedWith) continue;
        const std::string chosen = choice.show(c);
        for (const auto& word : k.usedWithWords)
            if (chosen == configdetail::showText(word)) return {};
        return choice.name + " = " + chosen;
    }
    // A usedWith that matches no key in the table counts as used.
    return {};
}

std::string expandPath(std::string_view path, const std::string& home, const std::string& base) {
    namespace fs = std::filesystem;
    std::string p(path);
    // Only a bare ~ or ~/ is replaced: with home /home/u, "~/x" becomes /home/u/x, but "~bob/x"
    // stays an ordinary relative path.
    if (p == "~" || p.starts_with("~/")) p = home + p.substr(1);
    // An empty path must stay empty and not become the base folder, since an empty paths.assets
    // means that the program searches for itself.
    if (p.empty() || fs::path(p).is_absolute() || base.empty()) return p;
    // Works on the text alone, without touching the disk: base /etc/app and "../data" give
    // /etc/data, even if app is a symbolic link.
    return (fs::path(base) / p).lexically_normal().string();
}

ConfigLoader::ConfigLoader(Environment env, std::vector<ConfigKey> keys)
    : env_(std::move(env)), keys_(std::move(keys)) {
    // Without an Environment from the caller, the variables of the process are used.
    if (!env_) env_ = [](const char* name) -> const char* { return std::getenv(name); };
}

// A variable that is set but empty counts as not set, so an empty CRUSCOTTO_WEATHER_KEY does not
// wipe the key given in the file.
const char* ConfigLoader::getenv(const char* name) const {
    const char* v = env_(name);
    return v && *v ? v : nullptr;
}

static std::string homeOf(const char* home) { return home ? home : "/"; }

std::string ConfigLoader::defaultPath() const { return configSearchPath(env_).front(); }

// The starting point shared by defaults and parse: the member initialisers, plus the two folders
// that depend on the environment and so cannot be initialisers.
Config ConfigLoader::baseConfig() const {
    Config c;
    const XdgFolders xdg = XdgFolders::from(env_);
    c.paths.data = xdg.dataHome + "/cruscotto";
    c.paths.cache = xdg.cacheHome + "/cruscotto";
    // paths.assets stays empty: the program then finds its assets itself (findAssets).
    return c;
}

// Values go straight to store, past convert and the checks in parse, which is why only text and
// path keys may have a variable. A key of another kind is an error only once its variable is set.
std::optional<std::string> ConfigLoader::applyEnvironment(Config& c) const {
    for (auto& k : keys_) {
        if (k.environment.empty()) continue;
        const char* v = getenv(k.environment.c_str());
        if (!v) continue;
        if (k.kind != ConfigKey::Kind::text && k.kind != ConfigKey::Kind::path)
            return "environment variable " + k.environment + " can only set a string key";
        k.store(c, ConfigKey::Value(std::string(v)));
    }
    return std::nullopt;
}

// source stays empty here, which is how checkConfig knows that no file was read.
ConfigResult ConfigLoader::defaults() const {
    ConfigResult r;
    r.config = baseConfig();
    if (auto e = applyEnvironment(r.config)) r.error = *e;
    return r;
}

ConfigResult ConfigLoader::parse(std::string_view text, std::string_view sourceName,
                                 const std::string& baseDir) const {
    ConfigResult r;
    r.config = baseConfig();
    r.source = std::string(sourceName);
    toml::table doc;
    try {
        doc = toml::parse(text, sourceName);
    } catch (const toml::parse_error& e) {
        // Gives the usual file:line:column prefix, such as config.toml:3:7.
        auto where = e.source().begin;
        r.error = std::string(sourceName) + ":" + numbers::integer(where.line) + ":" +
                  numbers::integer(where.column) + ": " + std::string(e.description());
        return r;
    }
    const std::string home = homeOf(getenv("HOME"));
    std::string error;
    // Depth first, so the first fault in the file is the one reported.
    std::function<void(const toml::table&, const std::string&)> walk =
        [&](const toml::table& t, const std::string& prefix) {
            for (auto&& [name, node] : t) {
                // An inner walk that failed returns to this loop, which then stops as well, so
                // error keeps the first message.
                if (!error.empty()) return;
                // A [map] table with source in it and the dotted map.source both arrive as
                // "map.source", the form used in the key table.
                std::string full = prefix.empty() ? std::string(name.str())
                                                  : prefix + "." + std::string(name.str());
                const ConfigKey* k = nullptr;
                bool isSection = false;
                // Runs through the whole table, as a name may be a key or only the start of
                // others. The added dot keeps "ma" from passing as the section "map".
                for (auto& candidate : keys_) {
                    if (candidate.name == full) k = &candidate;
                    if (candidate.name.starts_with(full + ".")) isSection = true;
                }
                if (!k && isSection) {
                    if (auto* sub = node.as_table())
                        walk(*sub, full);
                    else
                        error = full + ": expected a table";
                    continue;
                }
                if (!k) {
                    error = full + ": unknown key";
                    continue;
                }
                auto value = convert(*k, node);
                if (!value) {
                    error = full + ": expected " + kindText(k->kind);
                    continue;
                }
                // Keys of type int carry at least the range of int, so this check also keeps the
                // cast in their store function from cutting a larger value.
                if ((k->kind == ConfigKey::Kind::integer || k->kind == ConfigKey::Kind::port) &&
                    k->minimum < k->maximum) {
                    long long v = std::get<long long>(*value);
                    if (v < k->minimum || v > k->maximum) {
                        error = full + ": expected an integer from " +
                                numbers::integer(k->minimum) + " to " +
                                numbers::integer(k->maximum);
                        continue;
                    }
                }
                if (k->kind == ConfigKey::Kind::number) {
                    if (auto fault = outOfRange(*k, std::get<double>(*value))) {
                        error = full + ": " + *fault;
                        continue;
                    }
                }
                // The match is exact, including case. It has to happen here, because the store
                // function of a choice key silently ignores a word it does not know.
                if (k->kind == ConfigKey::Kind::choice &&
                    std::find(k->choices.begin(), k->choices.end(),
                              std::get<std::string>(*value)) == k->choices.end()) {
                    std::string words;
                    for (auto& w : k->choices) words += (words.empty() ? "" : ", ") + w;
                    error = full + ": expected one of " + words;
                    continue;
                }
                // Expanded before storing, while the folder of the config file is still known; the
                // stored path no longer depends on it.
                if (k->kind == ConfigKey::Kind::path)
                    value =
                        ConfigKey::Value(expandPath(std::get<std::string>(*value), home, baseDir));
                // convert has chosen the variant type that store reads with std::get; another type
                // would throw. The name is recorded only after the value was accepted.
                k->store(r.config, *value);
                r.named.insert(full);
            }
        };
    walk(doc, "");
    if (error.empty())
        if (auto e = applyEnvironment(r.config)) error = *e;
    // Runs after the file and the environment, so the order of keys in the file does not matter.
    // Keys left out by a choice are skipped: a bad map.tile_url does no harm while map.source is
    // "wms".
    for (const auto& k : keys_) {
        if (!error.empty()) break;
        if (!k.fault || !unusedWith(k, r.config, keys_).empty()) continue;
        if (std::string fault = k.fault(r.config); !fault.empty()) error = k.name + ": " + fault;
    }
    if (!error.empty()) r.error = std::string(sourceName) + ": " + error;
    return r;
}

ConfigResult ConfigLoader::load(const std::optional<std::string>& explicitPath) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string path;
    if (explicitPath) {
        path = *explicitPath;
    } else {
        // With the error_code form, a folder that cannot be searched counts as having no file
        // instead of throwing, and the next candidate is tried.
        for (const auto& candidate : configSearchPath(env_))
            if (fs::exists(candidate, ec)) {
                path = candidate;
                break;
            }
        if (path.empty()) return defaults();
    }
    std::ifstream in(path, std::ios::binary);
    // Covers a missing --config file and also a found file that cannot be opened: neither falls
    // back to the next candidate or to the defaults.
    if (!in) {
        ConfigResult r;
        r.error = path + ": cannot be read";
        return r;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Made absolute so that relative paths inside the file do not depend on the working directory
    // later: conf/a.toml opened from /srv gives /srv/conf.
    std::string base = fs::absolute(fs::path(path), ec).parent_path().string();
    return parse(text.str(), path, base);
}

}  // namespace cruscotto
