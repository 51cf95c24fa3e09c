#include "engine/scene_loader.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/scene_expression.hpp"

namespace cruscotto {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct Place {
    std::string file;
    std::string path;
    std::string at(const std::string& key) const { return path.empty() ? key : path + "." + key; }
    std::string index(size_t i) const { return path + "[" + std::to_string(i) + "]"; }
};

[[noreturn]] void refuse(const Place& p, const std::string& why) {
    throw SceneLoadError(fmt::format("{}: {}: {}", p.file, p.path, why));
}

struct Entry {
    json object;
    Place place;
};

struct PendingFields {
    Component* component;
    json fields;
    SceneVariables vars;
    Place place;
};

struct PendingBinding {
    std::vector<InterfaceButton::Handler>* target;
    json binding;
    SceneVariables vars;
    Place place;
};

const std::set<std::string, std::less<>> objectKeys = {
    "name",   "use",       "repeat",     "active",   "position", "euler",
    "scale",  "pressable", "mesh",       "material", "text",     "label",
    "button", "audio",     "components", "children", "comment"};

class Builder {
public:
    Builder(const ComponentRegistry& reg, Resources& res, std::vector<std::string>& missing)
        : registry_(reg), resources_(res), missing_(missing) {}

    std::unique_ptr<Scene> build(const json& root, const Place& rootPlace,
                                 const std::string& baseDir) {
        scene_ = std::make_unique<Scene>();
        collect(root, rootPlace, baseDir, 0);
        for (auto& s : entries_) create(s.object, s.place, nullptr, {});
        for (auto& p : fields_) applyFields(p);
        for (auto& b : bindings_) applyBinding(b);
        return std::move(scene_);
    }

private:
    void collect(const json& file, const Place& place, const std::string& baseDir, int depth) {
        if (!file.is_object()) refuse(place, "a scene file is a JSON object");
        if (depth > 8) refuse(place, "includes nested too deeply");
        for (auto& [k, v] : file.items())
            if (k != "include" && k != "templates" && k != "objects" && k != "ambient" &&
                k != "comment")
                refuse(place, "unknown key \"" + k + "\"");
        if (auto it = file.find("include"); it != file.end()) {
            if (!it->is_array()) refuse(place, "include must be an array of file names");
            for (auto& inc : *it) {
                if (!inc.is_string()) refuse(place, "include must be an array of file names");
                fs::path p = fs::path(baseDir) / inc.get<std::string>();
                Place incPlace{
                    fs::path(place.file).parent_path().empty()
                        ? inc.get<std::string>()
                        : (fs::path(place.file).parent_path() / inc.get<std::string>()).string(),
                    ""};
                collect(readJson(p.string(), incPlace), incPlace, p.parent_path().string(),
                        depth + 1);
            }
        }
        if (auto it = file.find("ambient"); it != file.end())
            scene_->ambientLight = color(*it, {}, {place.file, "ambient"});
        if (auto it = file.find("templates"); it != file.end()) {
            if (!it->is_object()) refuse({place.file, "templates"}, "must be an object");
            for (auto& [name, t] : it->items())
                templates_[name] = Entry{t, {place.file, "templates." + name}};
        }
        if (auto it = file.find("objects"); it != file.end()) {
            if (!it->is_array()) refuse({place.file, "objects"}, "must be an array");
            for (size_t i = 0; i < it->size(); ++i)
                entries_.push_back({(*it)[i], {place.file, "objects[" + std::to_string(i) + "]"}});
        }
    }

    static json readJson(const std::string& path, const Place& place) {
        std::ifstream in(path);
        if (!in) throw SceneLoadError(place.file + ": cannot be read");
        try {
            return json::parse(in);
        } catch (const json::exception& e) {
            throw SceneLoadError(place.file + ": " + e.what());
        }
    }

    // The object with its template applied.
    json resolve(const json& o, const Place& place, int depth = 0) {
        if (!o.is_object()) refuse(place, "an object must be a JSON object");
        auto use = o.find("use");
        if (use == o.end()) return o;
        if (!use->is_string()) refuse(place, "use names a template");
        auto t = templates_.find(use->get<std::string>());
        if (t == templates_.end())
            refuse(place, "no template named \"" + use->get<std::string>() + "\"");
        if (depth > 8) refuse(place, "templates nested too deeply");
        json merged = resolve(t->second.object, t->second.place, depth + 1);
        for (auto& [k, v] : o.items()) {
            if (k == "use") continue;
            if (k == "components" && merged.contains("components")) {
                merged["components"] = mergeComponents(merged["components"], v, place);
            } else {
                merged[k] = v;
            }
        }
        merged.erase("use");
        return merged;
    }

    static json mergeComponents(json base, const json& over, const Place& place) {
        if (!base.is_array() || !over.is_array()) refuse(place, "components must be an array");
        for (auto& c : over) {
            bool merged = false;
            for (auto& b : base) {
                if (b.value("type", "") == c.value("type", "") && c.contains("fields")) {
                    for (auto& [k, v] : c["fields"].items()) b["fields"][k] = v;
                    merged = true;
                    break;
                }
                if (b.value("type", "") == c.value("type", "")) {
                    merged = true;
                    break;
                }
            }
            if (!merged) base.push_back(c);
        }
        return base;
    }

    void create(const json& raw, const Place& place, SceneObject* parent,
                const SceneVariables& vars) {
        json o = resolve(raw, place);
        if (auto r = o.find("repeat"); r != o.end()) {
            if (!r->is_object() || !r->contains("var") || !r->contains("count"))
                refuse(place, "repeat needs var and count");
            std::string var = (*r)["var"].get<std::string>();
            int from = int(
                number((*r).value("from", json(0)), vars, {place.file, place.at("repeat.from")}));
            int count = int(number((*r)["count"], vars, {place.file, place.at("repeat.count")}));
            if (count < 0 || count > 100000) refuse(place, "repeat count out of range");
            json single = o;
            single.erase("repeat");
            for (int i = from; i < from + count; ++i) {
                SceneVariables v = vars;
                v[var] = i;
                createOne(single, {place.file, place.path + "#" + std::to_string(i)}, parent, v);
            }
            return;
        }
        createOne(o, place, parent, vars);
    }

    std::string text(const json& v, const SceneVariables& vars, const Place& p) {
        if (!v.is_string()) refuse(p, "expected a text");
        if (vars.empty()) return v.get<std::string>();
        try {
            return substituteSceneExpressions(v.get<std::string>(), vars);
        } catch (const std::exception& e) {
            refuse(p, e.what());
        }
    }

    double number(const json& v, const SceneVariables& vars, const Place& p) {
        if (v.is_number()) return v.get<double>();
        if (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>()[0] == '=') {
            try {
                return evaluateSceneExpression(std::string_view(v.get<std::string>()).substr(1),
                                               vars);
            } catch (const std::exception& e) {
                refuse(p, e.what());
            }
        }
        refuse(p, "expected a number");
    }

    bool boolean(const json& v, const Place& p) {
        if (!v.is_boolean()) refuse(p, "expected true or false");
        return v.get<bool>();
    }

    Vec3 vec3(const json& v, const SceneVariables& vars, const Place& p) {
        if (!v.is_array() || v.size() != 3) refuse(p, "expected [x, y, z]");
        return {float(number(v[0], vars, p)), float(number(v[1], vars, p)),
                float(number(v[2], vars, p))};
    }

    Color color(const json& v, const SceneVariables& vars, const Place& p) {
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) refuse(p, "expected [r, g, b, a]");
        Color c{float(number(v[0], vars, p)), float(number(v[1], vars, p)),
                float(number(v[2], vars, p)), 1};
        if (v.size() == 4) c.a = float(number(v[3], vars, p));
        return c;
    }

    TextureRef texture(const std::string& path) {
        if (auto t = resources_.loadTexture(path)) return t;
        missing_.push_back("image " + path);
        return std::make_shared<Texture>(path);
    }

    AudioClipRef clip(const std::string& name) {
        if (auto c = resources_.loadClip(name)) return c;
        missing_.push_back("sound " + name);
        return std::make_shared<AudioClip>(AudioClip{name});
    }

    TextStyle style(const json& t, const SceneVariables& vars, const Place& p, TextStyle s) {
        if (auto it = t.find("font"); it != t.end())
            s.font = text(*it, vars, {p.file, p.at("font")});
        if (auto it = t.find("size"); it != t.end())
            s.size = float(number(*it, vars, {p.file, p.at("size")}));
        if (auto it = t.find("color"); it != t.end())
            s.color = color(*it, vars, {p.file, p.at("color")});
        if (auto it = t.find("align"); it != t.end())
            s.align = text(*it, vars, {p.file, p.at("align")});
        return s;
    }

    void createOne(const json& o, const Place& place, SceneObject* parent,
                   const SceneVariables& vars) {
        for (auto& [k, v] : o.items())
            if (!objectKeys.count(k)) refuse(place, "unknown key \"" + k + "\"");
        if (!o.contains("name")) refuse(place, "an object needs a name");
        std::string name = text(o["name"], vars, {place.file, place.at("name")});
        Place here{place.file, place.path + "(" + name + ")"};
        SceneObject& obj = scene_->create(name, parent);

        auto sub = [&](const char* key) { return Place{here.file, here.at(key)}; };
        if (auto it = o.find("position"); it != o.end())
            obj.setLocalPosition(vec3(*it, vars, sub("position")));
        if (auto it = o.find("euler"); it != o.end())
            obj.setLocalEulerAngles(vec3(*it, vars, sub("euler")));
        if (auto it = o.find("scale"); it != o.end())
            obj.setLocalScale(vec3(*it, vars, sub("scale")));
        if (auto it = o.find("pressable"); it != o.end())
            obj.pressSensitive = boolean(*it, sub("pressable"));
        if (auto it = o.find("audio"); it != o.end() && boolean(*it, sub("audio")))
            obj.addAudioSource();
        if (auto it = o.find("mesh"); it != o.end()) {
            Place mp = sub("mesh");
            if (!it->is_object() || !it->contains("primitive"))
                refuse(mp, "a mesh needs a primitive");
            Renderer& r = obj.addRenderer();
            for (auto& [k, v] : it->items()) {
                if (k == "primitive") {
                    r.mesh.primitive = text(v, vars, {mp.file, mp.at(k)});
                } else if (v.is_array()) {
                    Vec3 s = vec3(v, vars, {mp.file, mp.at(k)});
                    r.mesh.params[k + ".x"] = s.x;
                    r.mesh.params[k + ".y"] = s.y;
                    r.mesh.params[k + ".z"] = s.z;
                } else {
                    r.mesh.params[k] = float(number(v, vars, {mp.file, mp.at(k)}));
                }
            }
        }
        if (auto it = o.find("material"); it != o.end()) {
            Place mp = sub("material");
            if (!it->is_object()) refuse(mp, "a material is an object");
            Renderer& r = obj.addRenderer();
            for (auto& [k, v] : it->items()) {
                Place kp{mp.file, mp.at(k)};
                if (k == "color")
                    r.material.color = color(v, vars, kp);
                else if (k == "texture")
                    r.material.mainTexture = texture(text(v, vars, kp));
                else if (k == "transparent")
                    r.material.transparent = boolean(v, kp);
                else if (k == "unlit")
                    r.material.unlit = boolean(v, kp);
                else
                    refuse(kp, "unknown material key");
            }
        }
        if (auto it = o.find("text"); it != o.end()) {
            Place tp = sub("text");
            TextMesh& t = obj.addTextMesh();
            if (auto s = it->find("text"); s != it->end())
                t.text = text(*s, vars, {tp.file, tp.at("text")});
            t.style = style(*it, vars, tp, t.style);
            for (auto& [k, v] : it->items())
                if (k != "text" && k != "font" && k != "size" && k != "color" && k != "align")
                    refuse({tp.file, tp.at(k)}, "unknown text key");
        }
        if (auto it = o.find("label"); it != o.end()) {
            Place lp = sub("label");
            UiLabel& l = obj.addLabel();
            l.style.size = 18;
            l.style.align = "left";
            for (auto& [k, v] : it->items()) {
                Place kp{lp.file, lp.at(k)};
                if (k == "text")
                    l.text = text(v, vars, kp);
                else if (k == "x")
                    l.x = float(number(v, vars, kp));
                else if (k == "y")
                    l.y = float(number(v, vars, kp));
                else if (k != "font" && k != "size" && k != "color" && k != "align")
                    refuse(kp, "unknown label key");
            }
            l.style = style(*it, vars, lp, l.style);
        }
        if (auto it = o.find("button"); it != o.end()) {
            Place bp = sub("button");
            InterfaceButton& b = obj.addButton();
            for (auto& [k, v] : it->items()) {
                Place kp{bp.file, bp.at(k)};
                if (k == "caption")
                    b.caption = text(v, vars, kp);
                else if (k == "x")
                    b.x = float(number(v, vars, kp));
                else if (k == "y")
                    b.y = float(number(v, vars, kp));
                else if (k == "width")
                    b.width = float(number(v, vars, kp));
                else if (k == "height")
                    b.height = float(number(v, vars, kp));
                else if (k == "press" || k == "release") {
                    if (!v.is_array()) refuse(kp, "expected an array of bindings");
                    for (size_t i = 0; i < v.size(); ++i)
                        bindings_.push_back({k == "press" ? &b.pressActions : &b.releaseActions,
                                             v[i],
                                             vars,
                                             {kp.file, kp.index(i)}});
                } else {
                    refuse(kp, "unknown button key");
                }
            }
        }
        if (auto it = o.find("components"); it != o.end()) {
            Place cp = sub("components");
            if (!it->is_array()) refuse(cp, "must be an array");
            for (size_t i = 0; i < it->size(); ++i) {
                const json& c = (*it)[i];
                Place ip{cp.file, cp.index(i)};
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    refuse(ip, "a component needs a type");
                for (auto& [k, v] : c.items())
                    if (k != "type" && k != "fields") refuse({ip.file, ip.at(k)}, "unknown key");
                std::string type = c["type"].get<std::string>();
                auto made = registry_.create(type);
                if (!made)
                    refuse({ip.file, ip.at("type")}, "unknown component type \"" + type + "\"");
                Component& comp = obj.addComponent(std::move(made));
                if (auto f = c.find("fields"); f != c.end()) {
                    if (!f->is_object())
                        refuse({ip.file, ip.at("fields")}, "fields must be an object");
                    fields_.push_back({&comp, *f, vars, {ip.file, ip.at("fields")}});
                }
            }
        }
        if (auto it = o.find("children"); it != o.end()) {
            Place chp = sub("children");
            if (!it->is_array()) refuse(chp, "must be an array");
            for (size_t i = 0; i < it->size(); ++i)
                create((*it)[i], {chp.file, chp.index(i)}, &obj, vars);
        }
        if (auto it = o.find("active"); it != o.end()) obj.setActive(boolean(*it, sub("active")));
    }

    SceneObject* reference(const json& v, const SceneVariables& vars, const Place& p) {
        if (v.is_null()) return nullptr;
        std::string name = text(v, vars, p);
        SceneObject* o = scene_->find(name);
        if (!o) refuse(p, "no object named \"" + name + "\"");
        return o;
    }

    class Setter final : public Fields {
    public:
        Setter(Builder& b, const PendingFields& p) : b_(b), p_(p) {}
        std::set<std::string, std::less<>> seen;

        void field(std::string_view name, FieldRef ref) override {
            auto it = p_.fields.find(std::string(name));
            if (it == p_.fields.end()) return;
            seen.emplace(name);
            const json& v = *it;
            Place at{p_.place.file, p_.place.at(std::string(name))};
            std::visit([&](auto* target) { assign(target, v, at); }, ref);
        }

    private:
        void assign(float* t, const json& v, const Place& p) {
            *t = float(b_.number(v, p_.vars, p));
        }
        void assign(int* t, const json& v, const Place& p) {
            double d = b_.number(v, p_.vars, p);
            if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
                refuse(p, "expected a whole number");
            *t = int(d);
        }
        void assign(bool* t, const json& v, const Place& p) { *t = b_.boolean(v, p); }
        void assign(std::string* t, const json& v, const Place& p) { *t = b_.text(v, p_.vars, p); }
        void assign(Color* t, const json& v, const Place& p) { *t = b_.color(v, p_.vars, p); }
        void assign(Vec3* t, const json& v, const Place& p) { *t = b_.vec3(v, p_.vars, p); }
        void assign(SceneObject** t, const json& v, const Place& p) {
            *t = b_.reference(v, p_.vars, p);
        }
        void assign(TextureRef* t, const json& v, const Place& p) {
            *t = v.is_null() ? nullptr : b_.texture(b_.text(v, p_.vars, p));
        }
        void assign(AudioClipRef* t, const json& v, const Place& p) {
            *t = v.is_null() ? nullptr : b_.clip(b_.text(v, p_.vars, p));
        }
        template <class T, class F>
        void list(std::vector<T>* t, const json& v, const Place& p, F each) {
            if (!v.is_array()) refuse(p, "expected an array");
            t->clear();
            for (size_t i = 0; i < v.size(); ++i)
                t->push_back(each(v[i], Place{p.file, p.index(i)}));
        }
        void assign(std::vector<SceneObject*>* t, const json& v, const Place& p) {
            list(t, v, p,
                 [&](const json& e, const Place& ep) { return b_.reference(e, p_.vars, ep); });
        }
        void assign(std::vector<std::string>* t, const json& v, const Place& p) {
            list(t, v, p, [&](const json& e, const Place& ep) { return b_.text(e, p_.vars, ep); });
        }
        void assign(std::vector<TextureRef>* t, const json& v, const Place& p) {
            list(t, v, p, [&](const json& e, const Place& ep) {
                return b_.texture(b_.text(e, p_.vars, ep));
            });
        }

        Builder& b_;
        const PendingFields& p_;
    };

    void applyFields(const PendingFields& p) {
        Setter s(*this, p);
        p.component->describe(s);
        for (auto& [k, v] : p.fields.items())
            if (!s.seen.count(k))
                refuse(p.place, fmt::format("{} has no field \"{}\"", p.component->typeName(), k));
    }

    class ActionFinder final : public Fields {
    public:
        explicit ActionFinder(std::string_view want) : want_(want) {}
        void field(std::string_view, FieldRef) override {}
        void action(std::string_view name, std::function<void()> run) override {
            if (name == want_ && !found) found = std::move(run);
        }
        std::function<void()> found;

    private:
        std::string_view want_;
    };

    void applyBinding(const PendingBinding& b) {
        const json& v = b.binding;
        if (!v.is_object() || !v.contains("object") || !v.contains("component") ||
            !v.contains("action"))
            refuse(b.place, "a binding needs object, component and action");
        SceneObject* o = reference(v["object"], b.vars, {b.place.file, b.place.at("object")});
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
    std::stringstream s;
    s << in.rdbuf();
    return loadText(s.str(), fs::path(path).filename().string(),
                    fs::path(path).parent_path().string());
}

std::unique_ptr<Scene> SceneLoader::loadText(const std::string& text, const std::string& fileName,
                                             const std::string& baseDir) {
    missing_.clear();
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        throw SceneLoadError(fileName + ": " + e.what());
    }
    Builder b(registry_, resources_, missing_);
    try {
        return b.build(root, {fileName, ""}, baseDir);
    } catch (const json::exception& e) {
        throw SceneLoadError(fileName + ": " + e.what());
    }
}

}  // namespace cruscotto
