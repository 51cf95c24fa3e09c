#include "engine/scene_loader.hpp"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <span>
#include <sstream>

#include "engine/scene_expression.hpp"

namespace cruscotto {

namespace fs = std::filesystem;
using Json = JsonValue;

namespace {

// Where a value was written, for error messages. Paths grow as the builder descends: the radius of
// a repeated object's mesh may read "objects[0]#2(lamp2).mesh.radius".
struct Place {
    std::string file;
    std::string path;
    std::string at(const std::string& key) const { return path.empty() ? key : path + "." + key; }
    std::string index(size_t i) const { return path + "[" + std::to_string(i) + "]"; }
};

// Never returns, so callers carry on after a failed check as if it had held, and functions that
// return a value may end in it.
[[noreturn]] void refuse(const Place& p, const std::string& why) {
    throw SceneLoadError(fmt::format("{}: {}: {}", p.file, p.path, why));
}

bool isObject(const Json& v) { return v.kind() == Json::Kind::object; }
bool isArray(const Json& v) { return v.kind() == Json::Kind::array; }
bool isString(const Json& v) { return v.kind() == Json::Kind::string; }
// null is a literal as well, so the kind alone doesn't make a boolean.
bool isBoolean(const Json& v) {
    return v.kind() == Json::Kind::literal && (v.text() == "true" || v.text() == "false");
}
bool isNull(const Json& v) { return v.kind() == Json::Kind::literal && v.text() == "null"; }
bool has(const Json& object, std::string_view key) { return !object[key].missing(); }

// The members of an object, a key that stands twice once, with its last value.
template <class F>
void eachMember(const Json& object, F f) {
    // Looks ahead for the same key and skips all but its last occurrence: {"x": 1, "x": 2} calls f
    // once, with 2. The cost is quadratic in the number of members.
    const auto& members = object.members();
    for (size_t i = 0; i < members.size(); ++i) {
        bool later = false;
        for (size_t j = i + 1; j < members.size() && !later; ++j)
            later = members[j].first == members[i].first;
        if (!later) f(members[i].first, members[i].second);
    }
}

Json parse(const JsonReader& reader, const std::string& text, const std::string& fileName) {
    JsonReading r = reader.read(text);
    if (!r.error.empty()) throw SceneLoadError(fileName + ": " + r.error);
    // Read through many times over: looked up in memory, not walked in the text each time.
    return r.root.inMemory();
}

// Gives an empty string when the type is absent or not a string, so a merge can still compare such
// an entry; readComponents refuses it later.
std::string typeOf(const Json& component) {
    const Json& t = component["type"];
    return isString(t) ? t.text() : std::string();
}

// A template or top-level object as written, held until all files are read. The place is where it
// was written, which may be an included file.
struct Entry {
    Json object;
    Place place;
};

// A component's fields waiting for the whole scene to exist. The variables are a copy, since the
// repeat pass that set them is over by the time the fields are applied.
struct PendingFields {
    Component* component;
    Json fields;
    SceneVariables vars;
    Place place;
};

// One press or release binding waiting for its target component to exist. The target list belongs
// to a button in the scene being built and must stay where it is until the binding is applied.
struct PendingBinding {
    std::vector<InterfaceButton::Handler>* target;
    Json binding;
    SceneVariables vars;
    Place place;
};

// Holds the state of a single load. build() gives the scene away and leaves the queues filled, so
// each load needs a new Builder.
class Builder {
public:
    Builder(const ComponentRegistry& reg, Resources& res, const JsonReader& json,
            std::vector<std::string>& missing)
        : registry_(reg), resources_(res), json_(json), missing_(missing) {}

    std::unique_ptr<Scene> build(const Json& root, const Place& rootPlace,
                                 const std::string& baseDir) {
        // Must exist before collect(), which already writes the ambient light into it.
        scene_ = std::make_unique<Scene>();
        // Runs to its end before the first object is created, so an object in an included file can
        // use a template defined in the file that includes it.
        collect(root, rootPlace, baseDir, 0);
        for (auto& s : entries_) create(s.object, s.place, nullptr, {});
        // A field may refer to an object that stands later in the files, so fields wait until the
        // last object has been created.
        for (auto& p : fields_) applyFields(p);
        for (auto& b : bindings_) applyBinding(b);
        return std::move(scene_);
    }

private:
    // Reads includes before the file's own entries. As a result the including file's ambient light
    // and same-named templates win over the included ones, and included objects come first in
    // scene order.
    void collect(const Json& file, const Place& place, const std::string& baseDir, int depth) {
        if (!isObject(file)) refuse(place, "a scene file is a JSON object");
        // The root file is depth 0 and depth 9 is refused, which also ends a chain of files that
        // include each other.
        if (depth > 8) refuse(place, "includes nested too deeply");
        // Unknown keys are refused rather than passed over, so a misspelt key shows up as an
        // error.
        eachMember(file, [&](const std::string& k, const Json&) {
            if (k != "include" && k != "templates" && k != "objects" && k != "ambient" &&
                k != "comment")
                refuse(place, "unknown key \"" + k + "\"");
        });
        if (const Json& includes = file["include"]; !includes.missing()) {
            if (!isArray(includes)) refuse(place, "include must be an array of file names");
            for (const Json& inc : includes.elements()) {
                if (!isString(inc)) refuse(place, "include must be an array of file names");
                fs::path p = fs::path(baseDir) / inc.text();
                // The file is opened relative to the including file's folder, while messages show
                // its path relative to the root file's folder. If "main.json" includes
                // "parts/a.json" and that includes "b.json", the last one is reported as
                // "parts/b.json".
                Place incPlace{fs::path(place.file).parent_path().empty()
                                   ? inc.text()
                                   : (fs::path(place.file).parent_path() / inc.text()).string(),
                               ""};
                collect(readJson(p.string(), incPlace), incPlace, p.parent_path().string(),
                        depth + 1);
            }
        }
        // Read with no variables, since no repeat surrounds it; "=" expressions still work here.
        if (const Json& ambient = file["ambient"]; !ambient.missing())
            scene_->ambientLight = color(ambient, {}, {place.file, "ambient"});
        if (const Json& templates = file["templates"]; !templates.missing()) {
            if (!isObject(templates)) refuse({place.file, "templates"}, "must be an object");
            eachMember(templates, [&](const std::string& name, const Json& t) {
                // Assignment replaces a template of the same name from an earlier file.
                templates_[name] = Entry{t, {place.file, "templates." + name}};
            });
        }
        if (const Json& objects = file["objects"]; !objects.missing()) {
            if (!isArray(objects)) refuse({place.file, "objects"}, "must be an array");
            for (size_t i = 0; i < objects.size(); ++i)
                entries_.push_back(
                    {objects[i], {place.file, "objects[" + std::to_string(i) + "]"}});
        }
    }

    Json readJson(const std::string& path, const Place& place) const {
        std::ifstream in(path);
        if (!in) throw SceneLoadError(place.file + ": cannot be read");
        std::stringstream s;
        s << in.rdbuf();
        return parse(json_, s.str(), place.file);
    }

    // The object with its template applied.
    // The object with its template applied (a resolved template has no "use").
    Json resolve(const Json& o, const Place& place, int depth = 0) {
        if (!isObject(o)) refuse(place, "an object must be a JSON object");
        // Without "use" the object is returned as it stands, which also ends the recursion.
        const Json& use = o["use"];
        if (use.missing()) return o;
        if (!isString(use)) refuse(place, "use names a template");
        auto t = templates_.find(use.text());
        if (t == templates_.end()) refuse(place, "no template named \"" + use.text() + "\"");
        // Stops templates that use each other in a circle, which would otherwise recurse without
        // end.
        if (depth > 8) refuse(place, "templates nested too deeply");
        // Starts from the fully resolved template and lays the object's own keys over it. A key
        // replaces the template's value whole: an object giving only a radius in "mesh" loses the
        // template's primitive. Only "components" is merged more finely. "name" and "repeat" are
        // inherited like other keys.
        Json merged = resolve(t->second.object, t->second.place, depth + 1);
        eachMember(o, [&](const std::string& k, const Json& v) {
            if (k == "use") return;
            if (k == "components" && has(merged, "components"))
                merged.set(k, mergeComponents(merged["components"], v, place));
            else
                merged.set(k, v);
        });
        return merged;
    }

    // Matches components by type. Fields given in over replace or add to those of the first entry
    // with that type: base fields {"a": 1, "b": 2} with {"b": 3} become {"a": 1, "b": 3}. A type
    // not found is appended, and since the search covers appended entries too, a second one of
    // that type in over merges into the first.
    static Json mergeComponents(const Json& base, const Json& over, const Place& place) {
        if (!isArray(base) || !isArray(over)) refuse(place, "components must be an array");
        std::vector<Json> out = base.elements();
        for (const Json& c : over.elements()) {
            bool merged = false;
            for (Json& b : out) {
                if (typeOf(b) != typeOf(c)) continue;
                if (const Json& extra = c["fields"]; !extra.missing()) {
                    Json fields = has(b, "fields") ? b["fields"] : Json::object();
                    if (!isObject(fields) || !isObject(extra))
                        refuse(place, "fields must be an object");
                    eachMember(extra,
                               [&](const std::string& k, const Json& v) { fields.set(k, v); });
                    b.set("fields", std::move(fields));
                }
                // Set even without "fields": naming a type the template already has adds no second
                // component.
                merged = true;
                break;
            }
            if (!merged) out.push_back(c);
        }
        Json result = Json::array();
        for (Json& e : out) result.append(std::move(e));
        return result;
    }

    void create(const Json& raw, const Place& place, SceneObject* parent,
                const SceneVariables& vars) {
        // Resolved before looking for "repeat", so a template can supply the repeat as well.
        Json o = resolve(raw, place);
        if (const Json& r = o["repeat"]; !r.missing()) {
            if (!isObject(r) || !has(r, "var") || !has(r, "count"))
                refuse(place, "repeat needs var and count");
            if (!isString(r["var"]))
                refuse({place.file, place.at("repeat.var")}, "expected a text");
            std::string var = r["var"].text();
            const Json& start = r["from"];
            // "from" defaults to 0 and fractions are cut off. With from 1 and count 3 the variable
            // takes 1, 2 and 3; a count of 0 creates nothing.
            int from = start.missing()
                           ? 0
                           : int(number(start, vars, {place.file, place.at("repeat.from")}));
            int count = int(number(r["count"], vars, {place.file, place.at("repeat.count")}));
            if (count < 0 || count > 100000) refuse(place, "repeat count out of range");
            // createOne passes over "repeat".
            for (int i = from; i < from + count; ++i) {
                // A fresh copy for each pass, so the loop variable hides an outer one of the same
                // name only inside this pass, and children still see the variables of surrounding
                // repeats.
                SceneVariables v = vars;
                v[var] = i;
                createOne(o, {place.file, place.path + "#" + std::to_string(i)}, parent, v);
            }
            return;
        }
        createOne(o, place, parent, vars);
    }

    std::string text(const Json& v, const SceneVariables& vars, const Place& p) {
        if (!isString(v)) refuse(p, "expected a text");
        // Outside a repeat, text is taken literally and braces are kept. Inside one, "lamp{i + 1}"
        // with i = 2 gives "lamp3".
        if (vars.empty()) return v.text();
        try {
            return substituteSceneExpressions(v.text(), vars);
        } catch (const std::exception& e) {
            // Turns an expression error into a load error that names the place.
            refuse(p, e.what());
        }
    }

    // Accepts a JSON number or a text starting with "=", which is evaluated with or without
    // variables: "=i * 45" with i = 2 gives 90. Other texts, booleans and null are refused.
    double number(const Json& v, const SceneVariables& vars, const Place& p) {
        if (v.kind() == Json::Kind::number) {
            // The reader hands over JSON's own number text, which from_chars reads exactly.
            const std::string& t = v.text();
            double d = 0;
            auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), d);
            // The whole text must be consumed, and a value beyond the range of double, such as
            // 1e999, is refused.
            if (error != std::errc() || end != t.data() + t.size())
                refuse(p, "number out of range");
            return d;
        }
        if (isString(v) && !v.text().empty() && v.text()[0] == '=') {
            try {
                return evaluateSceneExpression(std::string_view(v.text()).substr(1), vars);
            } catch (const std::exception& e) {
                refuse(p, e.what());
            }
        }
        refuse(p, "expected a number");
    }

    bool boolean(const Json& v, const Place& p) {
        if (!isBoolean(v)) refuse(p, "expected true or false");
        return v.text() == "true";
    }

    // Needs exactly three elements, each of which may be an expression. A bad element is reported
    // at the path of the array.
    Vec3 vec3(const Json& v, const SceneVariables& vars, const Place& p) {
        if (!isArray(v) || v.size() != 3) refuse(p, "expected [x, y, z]");
        return {float(number(v[0], vars, p)), float(number(v[1], vars, p)),
                float(number(v[2], vars, p))};
    }

    Color color(const Json& v, const SceneVariables& vars, const Place& p) {
        if (!isArray(v) || (v.size() != 3 && v.size() != 4)) refuse(p, "expected [r, g, b, a]");
        // Alpha is 1 unless a fourth element gives it.
        Color c{float(number(v[0], vars, p)), float(number(v[1], vars, p)),
                float(number(v[2], vars, p)), 1};
        if (v.size() == 4) c.a = float(number(v[3], vars, p));
        return c;
    }

    // An image that can't be loaded doesn't stop the load: it is noted in the loader's missing
    // list and a Texture made from the path alone takes its place. The result is therefore never
    // null.
    TextureRef texture(const std::string& path) {
        if (auto t = resources_.loadTexture(path)) return t;
        missing_.push_back("image " + path);
        return std::make_shared<Texture>(path);
    }

    // Handles a sound that can't be loaded as texture() does an image, with a clip that carries
    // only the name.
    AudioClipRef clip(const std::string& name) {
        if (auto c = resources_.loadClip(name)) return c;
        missing_.push_back("sound " + name);
        return std::make_shared<AudioClip>(AudioClip{name});
    }

    // s comes in holding the defaults, and only keys present in t change it. Unknown keys pass
    // unnoticed here, so the callers check them.
    TextStyle style(const Json& t, const SceneVariables& vars, const Place& p, TextStyle s) {
        if (const Json& v = t["font"]; !v.missing()) s.font = text(v, vars, {p.file, p.at("font")});
        if (const Json& v = t["size"]; !v.missing())
            s.size = float(number(v, vars, {p.file, p.at("size")}));
        if (const Json& v = t["color"]; !v.missing())
            s.color = color(v, vars, {p.file, p.at("color")});
        if (const Json& v = t["align"]; !v.missing())
            s.align = text(v, vars, {p.file, p.at("align")});
        if (const Json& v = t["maxWidth"]; !v.missing())
            s.maxWidth = float(number(v, vars, {p.file, p.at("maxWidth")}));
        if (const Json& v = t["minSize"]; !v.missing())
            s.minSize = float(number(v, vars, {p.file, p.at("minSize")}));
        return s;
    }

    // The object being built from one scene entry, and the variables of its repeat.
    struct NewObject {
        SceneObject& obj;
        // Refers to the caller's map, so readers that postpone work must store a copy.
        const SceneVariables& vars;
    };
    using KeyReader = void (Builder::*)(const Json& value, const Place& at, NewObject& o);

    // The keys of an object and what reads each, in the order they are applied: a renderer's
    // mesh before its material, children before the object's own activity.
    static std::span<const std::pair<std::string_view, KeyReader>> objectKeyReaders() {
        // Adding an entry here is enough to have a key both accepted by isObjectKey() and read by
        // createOne(). The array is static because the returned span only points to it.
        static constexpr std::pair<std::string_view, KeyReader> readers[] = {
            {"position", &Builder::readPosition},     {"euler", &Builder::readEuler},
            {"scale", &Builder::readScale},           {"pressable", &Builder::readPressable},
            {"audio", &Builder::readAudio},           {"mesh", &Builder::readMesh},
            {"material", &Builder::readMaterial},     {"text", &Builder::readText},
            {"label", &Builder::readLabel},           {"button", &Builder::readButton},
            {"components", &Builder::readComponents}, {"children", &Builder::readChildren},
            {"active", &Builder::readActive},
        };
        return readers;
    }

    static bool isObjectKey(std::string_view k) {
        // These have no reader in the table: name, use and repeat are handled before the readers
        // run, and comment is ignored.
        if (k == "name" || k == "use" || k == "repeat" || k == "comment") return true;
        for (const auto& [key, read] : objectKeyReaders())
            if (key == k) return true;
        return false;
    }

    // Checks the keys and the name before creating anything, then runs the readers in table order,
    // whatever order the file has the keys in.
    void createOne(const Json& o, const Place& place, SceneObject* parent,
                   const SceneVariables& vars) {
        eachMember(o, [&](const std::string& k, const Json&) {
            if (!isObjectKey(k)) refuse(place, "unknown key \"" + k + "\"");
        });
        if (!has(o, "name")) refuse(place, "an object needs a name");
        // The name is substituted like other text, so a repeat can give each object its own, such
        // as "lamp{i}".
        std::string name = text(o["name"], vars, {place.file, place.at("name")});
        Place here{place.file, place.path + "(" + name + ")"};
        // The reference stays good while children are added, because the scene owns its objects
        // through pointers.
        NewObject made{scene_->create(name, parent), vars};
        for (const auto& [key, read] : objectKeyReaders())
            if (const Json& v = o[key]; !v.missing())
                (this->*read)(v, Place{here.file, here.at(std::string(key))}, made);
    }

    void readPosition(const Json& v, const Place& at, NewObject& o) {
        o.obj.setLocalPosition(vec3(v, o.vars, at));
    }

    void readEuler(const Json& v, const Place& at, NewObject& o) {
        o.obj.setLocalEulerAngles(vec3(v, o.vars, at));
    }

    void readScale(const Json& v, const Place& at, NewObject& o) {
        o.obj.setLocalScale(vec3(v, o.vars, at));
    }

    void readPressable(const Json& v, const Place& at, NewObject& o) {
        o.obj.pressSensitive = boolean(v, at);
    }

    void readAudio(const Json& v, const Place& at, NewObject& o) {
        // false is accepted and adds no audio source.
        if (boolean(v, at)) o.obj.addAudioSource();
    }

    void readMesh(const Json& mesh, const Place& mp, NewObject& o) {
        if (!isObject(mesh) || !has(mesh, "primitive")) refuse(mp, "a mesh needs a primitive");
        Renderer& r = o.obj.addRenderer();
        eachMember(mesh, [&](const std::string& k, const Json& v) {
            if (k == "primitive") {
                r.mesh.primitive = text(v, o.vars, {mp.file, mp.at(k)});
            } else if (isArray(v)) {
                Vec3 s = vec3(v, o.vars, {mp.file, mp.at(k)});
                r.mesh.params[k + ".x"] = s.x;
                r.mesh.params[k + ".y"] = s.y;
                r.mesh.params[k + ".z"] = s.z;
            } else {
                r.mesh.params[k] = float(number(v, o.vars, {mp.file, mp.at(k)}));
            }
        });
    }

    void readMaterial(const Json& material, const Place& mp, NewObject& o) {
        if (!isObject(material)) refuse(mp, "a material is an object");
        // Keys left out keep the defaults of Material, such as white and opaque.
        Renderer& r = o.obj.addRenderer();
        eachMember(material, [&](const std::string& k, const Json& v) {
            Place kp{mp.file, mp.at(k)};
            if (k == "color")
                r.material.color = color(v, o.vars, kp);
            else if (k == "texture")
                r.material.mainTexture = texture(text(v, o.vars, kp));
            else if (k == "transparent")
                r.material.transparent = boolean(v, kp);
            else if (k == "unlit")
                r.material.unlit = boolean(v, kp);
            else
                refuse(kp, "unknown material key");
        });
    }

    void readText(const Json& textEntry, const Place& tp, NewObject& o) {
        if (!isObject(textEntry)) refuse(tp, "a text is an object");
        TextMesh& t = o.obj.addTextMesh();
        if (const Json& v = textEntry["text"]; !v.missing())
            t.text = text(v, o.vars, {tp.file, tp.at("text")});
        // The current style is passed in as the default, so keys that are absent leave it
        // unchanged.
        t.style = style(textEntry, o.vars, tp, t.style);
        eachMember(textEntry, [&](const std::string& k, const Json&) {
            if (k != "text" && k != "font" && k != "size" && k != "color" && k != "align" &&
                k != "maxWidth" && k != "minSize")
                refuse({tp.file, tp.at(k)}, "unknown text key");
        });
    }

    void readLabel(const Json& label, const Place& lp, NewObject& o) {
        if (!isObject(label)) refuse(lp, "a label is an object");
        UiLabel& l = o.obj.addLabel();
        // Label defaults, set before style() reads the file so that "size" and "align" can
        // override them.
        l.style.size = 18;
        l.style.align = "left";
        eachMember(label, [&](const std::string& k, const Json& v) {
            Place kp{lp.file, lp.at(k)};
            if (k == "text")
                l.text = text(v, o.vars, kp);
            else if (k == "x")
                l.x = float(number(v, o.vars, kp));
            else if (k == "y")
                l.y = float(number(v, o.vars, kp));
            else if (k != "font" && k != "size" && k != "color" && k != "align")
                refuse(kp, "unknown label key");
        });
        l.style = style(label, o.vars, lp, l.style);
    }

    void readButton(const Json& button, const Place& bp, NewObject& o) {
        if (!isObject(button)) refuse(bp, "a button is an object");
        InterfaceButton& b = o.obj.addButton();
        eachMember(button, [&](const std::string& k, const Json& v) {
            Place kp{bp.file, bp.at(k)};
            if (k == "caption")
                b.caption = text(v, o.vars, kp);
            else if (k == "x")
                b.x = float(number(v, o.vars, kp));
            else if (k == "y")
                b.y = float(number(v, o.vars, kp));
            else if (k == "width")
                b.width = float(number(v, o.vars, kp));
            else if (k == "height")
                b.height = float(number(v, o.vars, kp));
            else if (k == "captionSize")
                b.captionSize = float(number(v, o.vars, kp));
            else if (k == "press" || k == "release") {
                if (!isArray(v)) refuse(kp, "expected an array of bindings");
                // Only queued, since the object named may not exist yet. Bindings are applied in
                // queue order, so a button's press actions keep the order in which they are
                // written.
                for (size_t i = 0; i < v.size(); ++i)
                    bindings_.push_back({k == "press" ? &b.pressActions : &b.releaseActions,
                                         v[i],
                                         o.vars,
                                         {kp.file, kp.index(i)}});
            } else {
                refuse(kp, "unknown button key");
            }
        });
    }

    // Attaches each component at once but queues its fields. The components are thus all in place
    // before a binding looks for one, and fields can refer to objects created later.
    void readComponents(const Json& components, const Place& cp, NewObject& o) {
        if (!isArray(components)) refuse(cp, "must be an array");
        for (size_t i = 0; i < components.size(); ++i) {
            const Json& c = components[i];
            Place ip{cp.file, cp.index(i)};
            if (!isObject(c) || !isString(c["type"])) refuse(ip, "a component needs a type");
            eachMember(c, [&](const std::string& k, const Json&) {
                if (k != "type" && k != "fields") refuse({ip.file, ip.at(k)}, "unknown key");
            });
            // Taken as written, without substitution: a repeat variable in braces isn't replaced
            // in a component type.
            const std::string type = c["type"].text();
            auto made = registry_.create(type);
            if (!made) refuse({ip.file, ip.at("type")}, "unknown component type \"" + type + "\"");
            Component& comp = o.obj.addComponent(std::move(made));
            if (const Json& f = c["fields"]; !f.missing()) {
                if (!isObject(f)) refuse({ip.file, ip.at("fields")}, "fields must be an object");
                fields_.push_back({&comp, f, o.vars, {ip.file, ip.at("fields")}});
            }
        }
    }

    void readChildren(const Json& children, const Place& chp, NewObject& o) {
        // Children go through create() with the same variables, so they may use templates and
        // repeats of their own, nested inside the parent's.
        if (!isArray(children)) refuse(chp, "must be an array");
        for (size_t i = 0; i < children.size(); ++i)
            create(children[i], {chp.file, chp.index(i)}, &o.obj, o.vars);
    }

    void readActive(const Json& v, const Place& at, NewObject& o) {
        o.obj.setActive(boolean(v, at));
    }

    // null means no object and is allowed; a name that isn't found is refused. The name may hold
    // variables, so "lamp{i}" with i = 2 refers to lamp2. When a name is shared, the first object
    // created is the one found.
    SceneObject* reference(const Json& v, const SceneVariables& vars, const Place& p) {
        if (isNull(v)) return nullptr;
        std::string name = text(v, vars, p);
        SceneObject* o = scene_->find(name);
        if (!o) refuse(p, "no object named \"" + name + "\"");
        return o;
    }

    // Passed to a component's describe(), which calls field() with a name and a pointer to the
    // member. Values from the file are written through that pointer, and the names found are
    // recorded so that applyFields can spot the rest.
    class Setter final : public Fields {
    public:
        Setter(Builder& b, const PendingFields& p) : b_(b), p_(p) {}
        std::set<std::string, std::less<>> seen;

        void field(std::string_view name, FieldRef ref) override {
            const Json& v = p_.fields[name];
            // A field not in the file keeps the value the component gave it.
            if (v.missing()) return;
            seen.emplace(name);
            Place at{p_.place.file, p_.place.at(std::string(name))};
            // The pointer type picks the assign overload, and with it the check and conversion. A
            // new type in FieldRef needs an overload here, or this doesn't compile.
            std::visit([&](auto* target) { assign(target, v, at); }, ref);
        }

    private:
        void assign(float* t, const Json& v, const Place& p) {
            *t = float(b_.number(v, p_.vars, p));
        }
        void assign(double* t, const Json& v, const Place& p) { *t = b_.number(v, p_.vars, p); }
        void assign(int* t, const Json& v, const Place& p) {
            double d = b_.number(v, p_.vars, p);
            // 3.0 passes and 2.5 doesn't. The range is checked before the cast, because converting
            // an out-of-range double to int is undefined; a NaN fails the first comparison, as it
            // equals nothing.
            if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
                refuse(p, "expected a whole number");
            *t = int(d);
        }
        void assign(bool* t, const Json& v, const Place& p) { *t = b_.boolean(v, p); }
        void assign(std::string* t, const Json& v, const Place& p) { *t = b_.text(v, p_.vars, p); }
        void assign(Color* t, const Json& v, const Place& p) { *t = b_.color(v, p_.vars, p); }
        void assign(Vec3* t, const Json& v, const Place& p) { *t = b_.vec3(v, p_.vars, p); }
        void assign(SceneObject** t, const Json& v, const Place& p) {
            *t = b_.reference(v, p_.vars, p);
        }
        void assign(TextureRef* t, const Json& v, const Place& p) {
            *t = isNull(v) ? nullptr : b_.texture(b_.text(v, p_.vars, p));
        }
        void assign(AudioClipRef* t, const Json& v, const Place& p) {
            *t = isNull(v) ? nullptr : b_.clip(b_.text(v, p_.vars, p));
        }
        template <class T, class F>
        void list(std::vector<T>* t, const Json& v, const Place& p, F each) {
            if (!isArray(v)) refuse(p, "expected an array");
            // The file's list replaces the component's default entries instead of adding to them.
            t->clear();
            for (size_t i = 0; i < v.size(); ++i)
                t->push_back(each(v[i], Place{p.file, p.index(i)}));
        }
        void assign(std::vector<SceneObject*>* t, const Json& v, const Place& p) {
            list(t, v, p,
                 [&](const Json& e, const Place& ep) { return b_.reference(e, p_.vars, ep); });
        }
        void assign(std::vector<std::string>* t, const Json& v, const Place& p) {
            list(t, v, p, [&](const Json& e, const Place& ep) { return b_.text(e, p_.vars, ep); });
        }
        void assign(std::vector<TextureRef>* t, const Json& v, const Place& p) {
            list(t, v, p, [&](const Json& e, const Place& ep) {
                return b_.texture(b_.text(e, p_.vars, ep));
            });
        }

        Builder& b_;
        const PendingFields& p_;
    };

    void applyFields(const PendingFields& p) {
        Setter s(*this, p);
        p.component->describe(s);
        // Must follow describe(), which fills seen. A key left over is a field the component
        // doesn't have, most likely a misspelling.
        eachMember(p.fields, [&](const std::string& k, const Json&) {
            if (!s.seen.count(k))
                refuse(p.place, fmt::format("{} has no field \"{}\"", p.component->typeName(), k));
        });
    }

    // Uses the same describe() to look for an action, ignoring the fields. It keeps a view of the
    // wanted name, so that string must outlive the finder.
    class ActionFinder final : public Fields {
    public:
        explicit ActionFinder(std::string_view want) : want_(want) {}
        void field(std::string_view, FieldRef) override {}
        void action(std::string_view name, std::function<void()> run) override {
            // The first action with the name wins if describe() offers it more than once.
            if (name == want_ && !found) found = std::move(run);
        }
        std::function<void()> found;

    private:
        std::string_view want_;
    };

    // Resolves object, component and action in turn, refusing at the first one not found, so a bad
    // binding fails at load time rather than when the button is pressed.
    void applyBinding(const PendingBinding& b) {
        const Json& v = b.binding;
        if (!isObject(v) || !has(v, "object") || !has(v, "component") || !has(v, "action"))
            refuse(b.place, "a binding needs object, component and action");
        SceneObject* o = reference(v["object"], b.vars, {b.place.file, b.place.at("object")});
        // reference() lets null through, which makes no sense for a binding.
        if (!o) refuse(b.place, "a binding needs an object");
        std::string type = text(v["component"], b.vars, {b.place.file, b.place.at("component")});
        Component* c = o->findComponent(type);
        if (!c) refuse(b.place, fmt::format("\"{}\" carries no {}", o->name(), type));
        std::string action = text(v["action"], b.vars, {b.place.file, b.place.at("action")});
        ActionFinder finder(action);
        c->describe(finder);
        if (!finder.found) refuse(b.place, fmt::format("{} has no action \"{}\"", type, action));
        b.target->push_back(std::move(finder.found));
    }

    const ComponentRegistry& registry_;
    Resources& resources_;
    const JsonReader& json_;
    // The loader's own list, so what was missing can still be read after the Builder is gone.
    std::vector<std::string>& missing_;
    std::unique_ptr<Scene> scene_;
    std::map<std::string, Entry, std::less<>> templates_;
    std::vector<Entry> entries_;
    std::vector<PendingFields> fields_;
    std::vector<PendingBinding> bindings_;
};

}  // namespace

std::unique_ptr<Scene> SceneLoader::loadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw SceneLoadError(path + ": cannot be read");
    // Reads the whole file into memory and passes only its file name on for messages, with its
    // folder as the base for includes.
    std::stringstream s;
    s << in.rdbuf();
    return loadText(s.str(), fs::path(path).filename().string(),
                    fs::path(path).parent_path().string());
}

std::unique_ptr<Scene> SceneLoader::loadText(const std::string& text, const std::string& fileName,
                                             const std::string& baseDir) {
    // Cleared first, so the list covers only the latest load, including one that throws.
    missing_.clear();
    Json root = parse(json_, text, fileName);
    Builder b(registry_, resources_, json_, missing_);
    return b.build(root, {fileName, ""}, baseDir);
}

}  // namespace cruscotto
