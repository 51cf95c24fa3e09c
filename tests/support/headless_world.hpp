#pragma once
// The tests' headless fixture: an engine on the headless platform with an empty scene, and
// helpers to build just the objects a behaviour needs.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"
#include "platform/headless/headless_platform.hpp"

namespace cruscotto::testing {

class HeadlessWorld {
public:
    // Resources come from assetsDir (the build's assets folder by default: generated pictures and
    // sounds with a copy of the scenes).
    explicit HeadlessWorld(std::string assetsDir = CRUSCOTTO_ASSETS_DIR);
    // Removes the world's own data directory.
    ~HeadlessWorld();
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    Scene& scene() { return engine->scene(); }

    SceneObject& add(const std::string& name, SceneObject* parent = nullptr);
    template <class T>
    T& attach(SceneObject& o) {
        return o.addComponent<T>();
    }
    // A seven-segment digit: a DigitController and seven segment children with renderers.
    SceneObject& addDigit(const std::string& name, SceneObject* parent = nullptr);
    // What a digit shows: "0".."9", "off", or "?".
    std::string shown(const SceneObject& digit) const;

    // Runs n frames of dt seconds (the first runs start-up first); the local clock follows.
    void frames(int n = 1, double dt = 1.0 / 60);
    // A tap on a press-sensitive object: a press, a frame, a release over it, a frame.
    void tap(SceneObject& object);
    // The same on an interface button: press, frame, release over it (a click), frame.
    void click(SceneObject& button);

    // Log lines (without "log: ") and every event since the last clear.
    std::vector<std::string> logLines() const { return platform.events.logLines(); }
    // The log lines that contain part, or that start with prefix; the engine's error lines.
    std::vector<std::string> logLinesWith(std::string_view part) const;
    std::vector<std::string> logLinesStarting(std::string_view prefix) const;
    std::vector<std::string> errors() const { return logLinesStarting("error:"); }
    bool logged(std::string_view part) const { return !logLinesWith(part).empty(); }
    const std::vector<std::string>& events() const { return platform.events.lines(); }
    void clearEvents() { platform.events.clear(); }

    // A fresh temporary persistent data directory per world.
    std::string dataDir;
    // The settings file in it (the system's "/settings.txt").
    std::string settingsPath() const { return dataDir + "/settings.txt"; }
    // Writes the settings file, each line ending in a line feed.
    void writeSettings(const std::vector<std::string>& lines) const;

    HeadlessPlatform platform;
    std::unique_ptr<Engine> engine;
};

}  // namespace cruscotto::testing
