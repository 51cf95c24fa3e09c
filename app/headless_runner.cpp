/*
 * Plays a text script against the engine on a scripted platform and prints events and answers as
 * plain lines. The constructor prepares the platform, loads the scene, builds the engine on both
 * and fills a table of verbs; run() then feeds script lines to line(), which looks up the verb and
 * calls it. World verbs change the platform's state, input verbs act on the engine or run frames,
 * and query verbs print what they find. Time moves on in frames(), so a changed world reaches the
 * engine's frame when a later frame verb runs. A ScriptError thrown anywhere below run() ends the
 * script with status 2.
 */
#include "app/headless_runner.hpp"

#include <fmt/format.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "app/registration.hpp"
#include "core/settings_file.hpp"
#include "displays/digit_controller.hpp"
#include "engine/scene_loader.hpp"
#include "platform/files/file_resources.hpp"
#include "platform/files/temp_dir.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

namespace fs = std::filesystem;

namespace {

// Strips blanks, tabs and carriage returns from both ends, so scripts with CRLF line ends read the
// same. Text made of nothing else gives an empty string.
std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    // For "  a b" followed by a carriage return, b is 2 and e is 4, so three characters, "a b",
    // are kept.
    return std::string(s.substr(b, e - b + 1));
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A line break inside the text is written as a backslash and n, which keeps the value on one
// output line; quotes and backslashes are escaped so that the closing quote can be told from one
// in the text.
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out + "\"";
}

std::string num(float v) { return numbers::general(v); }
std::string vec(Vec3 v) { return num(v.x) + "," + num(v.y) + "," + num(v.z); }
std::string col(Color c) { return num(c.r) + "," + num(c.g) + "," + num(c.b) + "," + num(c.a); }

// Turns a failed parse into a ScriptError that names the argument, so that verbs can use the
// result without a check of their own.
float parseNumber(const std::string& s, const char* what) {
    auto v = numbers::parseFloat(s);
    if (!v) throw ScriptError(fmt::format("bad {} \"{}\"", what, s));
    return *v;
}

int parseInteger(const std::string& s, const char* what) {
    auto v = numbers::parseInt32(s);
    if (!v) throw ScriptError(fmt::format("bad {} \"{}\"", what, s));
    return *v;
}

// The value of one field of a component, found through describe().
class FieldFinder final : public Fields {
public:
    explicit FieldFinder(std::string_view want) : want_(want) {}
    void field(std::string_view name, FieldRef ref) override {
        // The first field of the wanted name wins; a later one with the same name does not replace
        // it.
        if (name == want_ && !found) found = ref;
    }
    std::optional<FieldRef> found;

private:
    // A view, not a copy: the name must live as long as the finder, which findField() keeps to a
    // single call.
    std::string_view want_;
};

// Has the component list its fields to a FieldFinder. The result points at the live field inside
// the component, so it must not be kept beyond the component; it is empty when no field has that
// name.
std::optional<FieldRef> findField(Component& c, std::string_view name) {
    FieldFinder f(name);
    c.describe(f);
    return f.found;
}

// Stray words after a verb that takes none stop the script instead of being ignored.
void noArgs(const std::string& a, const char* verb) {
    if (!a.empty()) throw ScriptError(fmt::format("{} takes no argument", verb));
}

std::string nameOf(const SceneObject* o) { return o ? o->name() : "-"; }

// Visitor that prints whichever pointer a FieldRef holds. A reference to nothing prints as "-",
// the same mark nameOf() uses. A field type added to FieldRef needs an overload here, or the
// std::visit in the field verb no longer compiles.
struct FieldText {
    std::string operator()(float* v) const { return num(*v); }
    // Narrowed to float so that it goes through the same formatting as a float field.
    std::string operator()(double* v) const { return num(float(*v)); }
    std::string operator()(int* v) const { return numbers::integer(*v); }
    std::string operator()(bool* v) const { return *v ? "true" : "false"; }
    std::string operator()(std::string* v) const { return quote(*v); }
    std::string operator()(Color* v) const { return col(*v); }
    std::string operator()(Vec3* v) const { return vec(*v); }
    std::string operator()(SceneObject** v) const { return nameOf(*v); }
    std::string operator()(TextureRef* v) const { return *v ? (*v)->name() : "-"; }
    std::string operator()(AudioClipRef* v) const { return *v ? (*v)->name : "-"; }
    template <class T>
    std::string operator()(std::vector<T>* v) const {
        std::string out = "[";
        for (size_t i = 0; i < v->size(); ++i) {
            if (i) out += ", ";
            // The elements of a vector<bool> have no address of their own; a copy gives the
            // overloads an object to point at. A nested vector comes back to this same overload.
            T copy = (*v)[i];
            out += (*this)(&copy);
        }
        return out + "]";
    }
};

}  // namespace

// The argument has been moved from by the time platform_ is built, so the assets directory is read
// from options_, which must be initialised first.
HeadlessRunner::HeadlessRunner(HeadlessOptions options, std::ostream& out)
    : options_(std::move(options)), out_(out), platform_(options_.assetsDir) {
    // Copied in before anything below reads it: the routes, folders and limits are all taken from
    // platform_.config through the reference s.
    platform_.config = options_.config;
    // Printed as they happen and not kept, so a run of any length stays the same size.
    platform_.events.streamTo([this](const std::string& line) { say(line); });
    const AppConfig& s = platform_.config;
    // These names are the SERVICE words the http verb accepts. The two lists must agree, or a
    // script could not answer a routed service.
    platform_.http.route("ip", s.weatherIpEchoUrl);
    platform_.http.route("geo", s.weatherGeolocationUrl);
    platform_.http.route("weather", s.weatherServiceEndpoint());
    platform_.http.route("icon", s.weatherIconUrl);
    platform_.http.route("map", s.mapServiceUrl);
    if (s.map.source == MapConfig::Source::xyz)
        platform_.http.route("tile", tileUrlBase(s.map.tileUrl));
    platform_.events.addSecret(s.weatherApiKey);

    dataDir_ = options_.dataDir;
    // Without a given directory the run gets a temporary one, marked as owned so that the
    // destructor removes it. A directory the caller named is left in place with its contents.
    if (dataDir_.empty()) {
        dataDir_ = makeTempDir("cruscotto");
        ownsDataDir_ = true;
    }
    platform_.storage.setDirectory(dataDir_);
    platform_.tracks.setFolder(dataDir_ + "/drives");
    // A shift by 20 turns megabytes into bytes: 5 becomes 5,242,880. The value is widened first,
    // so the shift is done in long long.
    platform_.tracks.setMaxBytes((long long)s.driveLog.maxMegabytes << 20);
    cacheDir_ = options_.cacheDir;
    if (cacheDir_.empty()) {
        cacheDir_ = makeTempDir("cruscotto-cache");
        ownsCacheDir_ = true;
    }
    platform_.cacheFolder.setDirectory(cacheDir_);
    platform_.cacheFolder.setMaxBytes(s.cache.maxMegabytes << 20);
    // The scripted clock, so that ages repeat from run to run.
    maps_ = makeMapSource(
        s, platform_.cacheFolder, platform_.http, platform_.decoder, platform_.log,
        [this] { return double(utcSeconds(platform_.clock.now())); }, false);
    // A borrowed pointer; maps_ stays the owner. It is set before services() is called for the
    // engine below.
    platform_.maps = maps_.pictures.get();

    ComponentRegistry registry;
    registerAllComponents(registry);
    SceneLoader loader(registry, platform_.resources, platform_.json);
    auto scene = loader.loadFile(options_.scenePath);
    // Comes after all the platform's set-up, since the engine is built on what services() gives at
    // this moment.
    engine_ = std::make_unique<Engine>(std::move(scene), platform_.services());
    // The verbs capture this and look at engine_ when they are called, not when they are
    // registered.
    addInputVerbs();
    addWorldVerbs();
    addQueryVerbs();
}

// The engine goes first, while the map source and folders it was given still exist, then the map
// source, and the directories last. Errors from the removal land in ec and are dropped, since a
// destructor must not throw.
HeadlessRunner::~HeadlessRunner() {
    engine_.reset();
    maps_ = MapSource();
    std::error_code ec;
    if (ownsDataDir_) fs::remove_all(dataDir_, ec);
    if (ownsCacheDir_) fs::remove_all(cacheDir_, ec);
}

void HeadlessRunner::say(const std::string& text) { out_ << text << '\n'; }

// Each step advances the platform before the engine, so the engine's frame already sees the new
// time. With n of 0 no step runs, and a click made before still waits for its release.
void HeadlessRunner::frames(int n) {
    for (int i = 0; i < n; ++i) {
        platform_.advance(dt_);
        engine_->frame(dt_);
        // The release follows the engine's frame, so a clicked button is held for exactly one
        // frame. Clearing the flag keeps the later frames of the same batch from releasing again.
        if (releaseButtonAfterFrame_) {
            releaseButtonAfterFrame_ = false;
            engine_->releaseButton(true);
        }
    }
    // Flushed once a batch, not once a frame, so that long runs do not pay for a write at each
    // step.
    out_.flush();
}

// Finds the object a script names, either by its scene name or, after an @, by a component it
// carries. It throws rather than return nothing, so verbs can use the reference at once.
SceneObject& HeadlessRunner::object(const std::string& name) {
    Scene& scene = engine_->scene();
    if (name.empty()) throw ScriptError("an object name is missing");
    if (name[0] != '@') {
        if (auto* o = scene.find(name)) return *o;
        throw ScriptError(fmt::format("no scene object named \"{}\"", name));
    }
    // @Kind, @Kind:N, @Kind.field
    std::string kind = name.substr(1), field;
    int nth = 0;
    // The dot is looked for first, so an index and a field cannot be combined: "@Lamp:1.target"
    // searches for a kind called "Lamp:1". "@Lamp:2" gives the kind "Lamp" and the index 2.
    if (auto dot = kind.find('.'); dot != std::string::npos) {
        field = kind.substr(dot + 1);
        kind = kind.substr(0, dot);
    } else if (auto colon = kind.find(':'); colon != std::string::npos) {
        nth = parseInteger(kind.substr(colon + 1), "index");
        kind = kind.substr(0, colon);
    }
    int seen = 0;
    for (auto* o : scene.objects()) {
        Component* c = o->findComponent(kind);
        // The count rises only at objects that carry the kind, because the test for null comes
        // first. With nth 1, the first carrier compares 0 and is passed over, the second compares
        // 1 and is taken. A negative index matches nothing and ends in the error below.
        if (!c || seen++ != nth) continue;
        if (field.empty()) return *o;
        auto ref = findField(*c, field);
        if (!ref) throw ScriptError(fmt::format("{} has no field \"{}\"", kind, field));
        // Null when the field holds another type. Otherwise it is the address of the component's
        // own pointer, which is why the checks and the return go through it in stages: the field,
        // the pointer in it, the object.
        auto** target = std::get_if<SceneObject**>(&*ref);
        if (!target)
            throw ScriptError(fmt::format("{}.{} does not refer to an object", kind, field));
        if (!**target) throw ScriptError(fmt::format("{}.{} refers to no object", kind, field));
        return ***target;
    }
    throw ScriptError(
        fmt::format("no object carries {}{}", kind, nth ? ":" + std::to_string(nth) : ""));
}

// Frames and what the pointer does.
void HeadlessRunner::addInputVerbs() {
    // The new duration holds for the frames that follow, until the next dt.
    verbs_["dt"] = [this](const std::string& a) {
        float v = parseNumber(a, "frame duration");
        // Written as a negation so that a NaN, which compares false with everything, is refused
        // too. The other range checks on floats below have the same form.
        if (!(v > 0)) throw ScriptError("the frame duration must be above 0");
        dt_ = v;
    };
    verbs_["frame"] = [this](const std::string& a) {
        // A bare "frame" runs one; "frame 0" is allowed and runs none.
        int n = a.empty() ? 1 : parseInteger(a, "frame count");
        if (n < 0) throw ScriptError("the frame count must not be negative");
        frames(n);
    };
    verbs_["press"] = [this](const std::string& a) { engine_->press(object(a)); };
    verbs_["release"] = [this](const std::string& a) {
        noArgs(a, "release");
        engine_->release(true);
    };
    verbs_["release-outside"] = [this](const std::string& a) {
        noArgs(a, "release-outside");
        engine_->release(false);
    };
    verbs_["pointer"] = [this](const std::string& a) {
        auto w = words(a);
        if (w.size() != 2) throw ScriptError("pointer takes X Y");
        // Both numbers are parsed before the assignment, so a bad y does not leave half a position
        // behind.
        platform_.device.pointerAt = {parseNumber(w[0], "x"), parseNumber(w[1], "y")};
        // A touch landing there: a press or click of the same frame names what it lands on.
        engine_->touch(platform_.device.pointerAt);
    };
    verbs_["screen"] = [this](const std::string& a) {
        auto w = words(a);
        if (w.size() != 2) throw ScriptError("screen takes W H");
        int width = parseInteger(w[0], "width"), height = parseInteger(w[1], "height");
        if (width <= 0 || height <= 0) throw ScriptError("the screen size must be above 0");
        platform_.device.screenWidth = width;
        platform_.device.screenHeight = height;
    };
    // Presses the button and leaves the release to frames(), so a click needs a frame after it to
    // be complete. Unlike press, it refuses an object that has no interface button.
    verbs_["click"] = [this](const std::string& a) {
        SceneObject& o = object(a);
        if (!o.button())
            throw ScriptError(fmt::format("\"{}\" is not an interface button", o.name()));
        engine_->pressButton(o);
        releaseButtonAfterFrame_ = true;
    };
}

// What the dashboard finds around it: place, clock, device, network replies, installed apps.
void HeadlessRunner::addWorldVerbs() {
    // Sets the reading as a whole. Without a third word the horizontal error goes back to 0 and
    // does not keep the value of an earlier line.
    verbs_["location"] = [this](const std::string& a) {
        auto w = words(a);
        if (w.size() != 2 && w.size() != 3) throw ScriptError("location takes LAT LON [ERROR_M]");
        const float error = w.size() == 3 ? parseNumber(w[2], "horizontal error") : 0;
        if (!(error >= 0)) throw ScriptError("the horizontal error must not be negative");
        platform_.location.reading.latitude = parseNumber(w[0], "latitude");
        platform_.location.reading.longitude = parseNumber(w[1], "longitude");
        platform_.location.reading.horizontalAccuracy = error;
    };
    verbs_["location-fix"] = [this](const std::string& a) {
        if (a != "lost" && a != "fresh") throw ScriptError("location-fix takes lost or fresh");
        platform_.location.fixCurrent = a == "fresh";
    };
    verbs_["location-status"] = [this](const std::string& a) {
        static const std::map<std::string, LocationStatus> names = {
            {"stopped", LocationStatus::stopped},
            {"initializing", LocationStatus::initializing},
            {"running", LocationStatus::running},
            {"failed", LocationStatus::failed}};
        auto it = names.find(a);
        if (it == names.end()) throw ScriptError(fmt::format("bad location status \"{}\"", a));
        platform_.location.currentStatus = it->second;
    };
    verbs_["location-enabled"] = [this](const std::string& a) {
        if (a != "yes" && a != "no") throw ScriptError("location-enabled takes yes or no");
        platform_.location.enabled = a == "yes";
    };
    verbs_["clock"] = [this](const std::string& a) {
        int y, mo, d, h, mi, s, used = 0;
        // The count of 6 covers the six numbers; %n is not counted but stores how many characters
        // were read. What follows that point is the offset, if there is one.
        bool good =
            std::sscanf(a.c_str(), "%d-%d-%d %d:%d:%d%n", &y, &mo, &d, &h, &mi, &s, &used) == 6;
        // The offset, when there is one: a sign, two digits, a colon, two digits.
        const std::string offset = good ? trim(a.substr(size_t(used))) : "";
        int offsetSeconds = 0;
        if (!offset.empty()) {
            // The cast matters: isdigit() is undefined for a negative char, which a byte above 127
            // can be.
            auto digit = [&](size_t i) { return std::isdigit((unsigned char)offset[i]) != 0; };
            // The length is tested first, so the indexes after it stay inside the text. "-05:30"
            // passes and gives -(5 * 3600 + 30 * 60), or -19800 seconds; "+05:75" fails because
            // the tens of the minutes must be below 6.
            good = offset.size() == 6 && (offset[0] == '+' || offset[0] == '-') && digit(1) &&
                   digit(2) && offset[3] == ':' && digit(4) && digit(5) && offset[4] < '6';
            if (good)
                offsetSeconds = (offset[0] == '-' ? -1 : 1) *
                                (*numbers::parseInt32(offset.substr(1, 2)) * 3600 +
                                 *numbers::parseInt32(offset.substr(4, 2)) * 60);
        }
        // A time that reads well but that the clock's set() turns down ends in the same error as a
        // malformed one.
        if (!good || !platform_.clock.set(y, mo, d, h, mi, s, offsetSeconds))
            throw ScriptError(fmt::format("bad clock \"{}\" (YYYY-MM-DD HH:MM:SS [+HH:MM])", a));
    };
    verbs_["language"] = [this](const std::string& a) {
        if (a.empty() || a.find(' ') != std::string::npos)
            throw ScriptError("language takes a code");
        platform_.device.language = a;
    };
    verbs_["platform"] = [this](const std::string& a) {
        if (a == "android")
            platform_.device.setPlatform(PlatformId::android);
        else if (a == "linux")
            platform_.device.setPlatform(PlatformId::linux);
        else
            throw ScriptError("platform takes android or linux");
    };
    // Sets what a service will answer. REPLY is a file with the body, "status:N FILE" for a body
    // with another status, or "error:TEXT" for a request that fails. "weather status:503
    // down.json" answers weather with status 503 and the contents of down.json.
    verbs_["http"] = [this](const std::string& a) {
        auto space = a.find(' ');
        if (space == std::string::npos) throw ScriptError("http takes SERVICE REPLY");
        std::string service = a.substr(0, space), reply = trim(a.substr(space + 1));
        static const std::set<std::string> services = {"ip",   "geo", "weather",
                                                       "icon", "map", "tile"};
        if (!services.count(service))
            throw ScriptError(fmt::format("unknown service \"{}\"", service));
        ScriptedHttp::Reply r;
        std::string file = reply;
        // An error has no body, so it is answered here, before any file is looked for.
        if (reply.rfind("error:", 0) == 0) {
            r.error = reply.substr(6);
            if (r.error.empty()) throw ScriptError("error: needs a text");
            platform_.http.answer(service, r);
            return;
        }
        if (reply.rfind("status:", 0) == 0) {
            auto w = words(reply.substr(7));
            if (w.size() != 2) throw ScriptError("status: takes N FILE");
            r.status = parseInteger(w[0], "status");
            file = w[1];
        }
        // A relative path starts from the script's directory as given to run(), not from the
        // working directory, so a script can sit beside its replies. The apps verb follows the
        // same rule.
        fs::path p = fs::path(file).is_absolute() ? fs::path(file) : fs::path(scriptDir_) / file;
        if (!readFileBytes(p.string(), r.body))
            throw ScriptError(fmt::format("cannot read \"{}\"", file));
        platform_.http.answer(service, r);
    };
    verbs_["light"] = [this](const std::string& a) {
        const float lux = parseNumber(a, "illuminance");
        if (!(lux >= 0)) throw ScriptError("the illuminance must not be negative");
        platform_.light.reading = lux;
    };
    addMediaVerbs();
    verbs_["apps"] = [this](const std::string& a) {
        if (a.empty()) throw ScriptError("apps takes FILE");
        fs::path p = fs::path(a).is_absolute() ? fs::path(a) : fs::path(scriptDir_) / a;
        std::string error;
        if (!platform_.packages.loadFile(p.string(), error)) throw ScriptError(error);
    };
}

// What the scripted media players report.
void HeadlessRunner::addMediaVerbs() {
    // "gone" maps to an empty status, unlike "Stopped", which is a status of its own. The words
    // are matched with their capitals as written.
    verbs_["media-player"] = [this](const std::string& a) {
        static const std::map<std::string, std::optional<PlaybackStatus>> states = {
            {"Playing", PlaybackStatus::playing},
            {"Paused", PlaybackStatus::paused},
            {"Stopped", PlaybackStatus::stopped},
            {"gone", std::nullopt}};
        auto w = words(a);
        if (w.size() != 2) throw ScriptError("media-player takes ID Playing|Paused|Stopped|gone");
        auto it = states.find(w[1]);
        if (it == states.end()) throw ScriptError(fmt::format("bad player state \"{}\"", w[1]));
        platform_.media.setStatus(w[0], it->second);
    };
    // Splits at the first blank, so an ID is a single word while the rest may hold blanks.
    auto playerOf = [](const std::string& a, const char* usage) {
        auto space = a.find(' ');
        if (a.empty() || space == std::string::npos) throw ScriptError(usage);
        return std::pair(a.substr(0, space), trim(a.substr(space + 1)));
    };
    auto known = [](bool found, const std::string& id) {
        if (!found)
            throw ScriptError(fmt::format("no media player \"{}\" (media-player first)", id));
    };
    // The helpers are captured by value, because they are locals of this function and the verbs
    // run long after it has returned.
    verbs_["media-track"] = [this, playerOf, known](const std::string& a) {
        auto [id, rest] = playerOf(a, "media-track takes ID ARTIST | TITLE");
        const std::string bar = " | ";
        // The blanks put around the text let either side be empty: "| Song" becomes " | Song ",
        // the bar is found at 0, and the artist is empty. The first bar splits, so later ones stay
        // in the title.
        auto at = (" " + rest + " ").find(bar);
        if (at == std::string::npos) throw ScriptError("media-track takes ID ARTIST | TITLE");
        // Must be padded just as in the search above, since the position found there is used to
        // cut this string.
        const std::string padded = " " + rest + " ";
        known(platform_.media.setTrack(id, trim(padded.substr(0, at)),
                                       trim(padded.substr(at + bar.size()))),
              id);
    };
    verbs_["media-position"] = [this, playerOf, known](const std::string& a) {
        auto [id, rest] = playerOf(a, "media-position takes ID SECONDS LENGTH_SECONDS");
        auto w = words(rest);
        if (w.size() != 2) throw ScriptError("media-position takes ID SECONDS LENGTH_SECONDS");
        const float at = parseNumber(w[0], "position"), length = parseNumber(w[1], "length");
        if (!(at >= 0) || !(length >= 0))
            throw ScriptError("the position and the length must not be negative");
        known(platform_.media.setPosition(id, at, length), id);
    };
}

// Questions about the dashboard, answered on the output.
void HeadlessRunner::addQueryVerbs() {
    // Prints the object on one line with its parts in a fixed order. An object without a renderer
    // shows "-" for colour and texture, and a text mesh is preferred to a label.
    verbs_["print"] = [this](const std::string& a) {
        SceneObject& o = object(a);
        auto* r = o.renderer();
        std::string tex = r && r->material.mainTexture ? r->material.mainTexture->name() : "-";
        std::string text = o.textMesh() ? quote(o.textMesh()->text)
                           : o.label()  ? quote(o.label()->text)
                                        : "-";
        say(fmt::format("print {} active={} pos={} euler={} color={} tex={} text={}", o.name(),
                        o.activeSelf() ? 1 : 0, vec(o.localPosition()), vec(o.localEulerAngles()),
                        r ? col(r->material.color) : "-", tex, text));
    };
    verbs_["field"] = [this](const std::string& a) {
        // NAME holds blanks; COMPONENT and FIELD are the last two words.
        auto last = a.find_last_of(' ');
        // Splitting runs from the right. In "Left Door Hinge angle" last is 15 and mid is 9, which
        // leaves "Left Door", "Hinge" and "angle". The arguments come trimmed from line(), so the
        // last blank is never at 0.
        auto mid = last == std::string::npos ? std::string::npos : a.find_last_of(' ', last - 1);
        if (last == std::string::npos || mid == std::string::npos)
            throw ScriptError("field takes NAME COMPONENT FIELD");
        std::string name = trim(a.substr(0, mid)), kind = a.substr(mid + 1, last - mid - 1),
                    field = a.substr(last + 1);
        SceneObject& o = object(name);
        Component* c = o.findComponent(kind);
        if (!c) throw ScriptError(fmt::format("\"{}\" carries no {}", o.name(), kind));
        auto ref = findField(*c, field);
        if (!ref) throw ScriptError(fmt::format("{} has no field \"{}\"", kind, field));
        say(fmt::format("field {} {} {} = {}", o.name(), kind, field,
                        std::visit(FieldText{}, *ref)));
    };
    verbs_["digit"] = [this](const std::string& a) {
        SceneObject& o = object(a);
        auto* d = o.findComponent<DigitController>();
        if (!d) throw ScriptError(fmt::format("\"{}\" is not a seven-segment digit", o.name()));
        say(fmt::format("digit {} = {}", o.name(), d->reading()));
    };
    // Reads the digits among the object's direct children, in their order, and passes over
    // children that are not digits. Digits showing 1 and 2 print as "= 1 2"; with none the line
    // ends at the equals sign.
    verbs_["digits"] = [this](const std::string& a) {
        SceneObject& o = object(a);
        std::string shown;
        for (auto* child : o.children())
            if (auto* d = child->findComponent<DigitController>()) {
                shown += ' ';
                shown += d->reading();
            }
        say(fmt::format("digits {} ={}", o.name(), shown));
    };
    verbs_["ambient"] = [this](const std::string& a) {
        noArgs(a, "ambient");
        say("ambient = " + col(engine_->scene().ambientLight));
    };
    // Reads the settings file in the data directory, so it shows what is on disk rather than what
    // the engine holds in memory.
    verbs_["settings"] = [this](const std::string& a) {
        noArgs(a, "settings");
        std::ifstream in(SettingsFile::pathIn(dataDir_), std::ios::binary);
        if (!in) {
            say("settings: none");
            return;
        }
        for (std::string l; std::getline(in, l);) {
            // The file is opened as binary, so a CRLF line end leaves its carriage return to be
            // taken off here.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            say("settings: " + l);
        }
    };
}

// Runs one script line. A # starts a comment wherever it stands, so an argument cannot contain
// one, and a line left blank does nothing.
void HeadlessRunner::line(const std::string& raw) {
    std::string text = raw;
    if (auto hash = text.find('#'); hash != std::string::npos) text = text.substr(0, hash);
    text = trim(text);
    if (text.empty()) return;
    auto space = text.find(' ');
    // With no blank in the text, space is npos and the whole text is the verb.
    std::string verb = text.substr(0, space);
    std::string args = space == std::string::npos ? "" : trim(text.substr(space + 1));
    auto it = verbs_.find(verb);
    if (it == verbs_.end()) throw ScriptError(fmt::format("unknown verb \"{}\"", verb));
    it->second(args);
}

// Stops at the first ScriptError with status 2; reaching the end of the script gives 0. Exceptions
// of other types pass through to the caller.
int HeadlessRunner::run(std::istream& script, std::ostream& err, const std::string& scriptDir) {
    scriptDir_ = scriptDir;
    int number = 0;
    for (std::string text; std::getline(script, text);) {
        // Blank and comment lines count too, so the number in an error is the one an editor shows.
        ++number;
        try {
            line(text);
        } catch (const ScriptError& e) {
            // Written out before the message, so that the output of the lines before comes first
            // when both streams go to the same place.
            out_.flush();
            err << "error: line " << number << ": " << e.what() << '\n';
            return 2;
        }
    }
    out_.flush();
    return 0;
}

}  // namespace cruscotto
