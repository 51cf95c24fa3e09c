#pragma once
// The headless runner: plays a script against the dashboard without a window and prints every
// event and every query's answer (docs/headless.md). An external contract: keep it stable.
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/map_source.hpp"
#include "engine/engine.hpp"
#include "platform/headless/headless_platform.hpp"

namespace cruscotto {

struct HeadlessOptions {
    std::string scenePath;
    std::string assetsDir;
    std::string dataDir;   // empty: a fresh temporary directory
    std::string cacheDir;  // empty: a fresh temporary directory
    AppConfig config;
};

// A script line that cannot be carried out; the runner stops with exit status 2.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class HeadlessRunner {
public:
    HeadlessRunner(HeadlessOptions options, std::ostream& out);
    ~HeadlessRunner();

    // Runs every line; 0 when the script ran through, 2 after an error (reported on err).
    int run(std::istream& script, std::ostream& err, const std::string& scriptDir = ".");
    // One line, without the error handling of run(); throws ScriptError.
    void line(const std::string& text);

    Engine& engine() { return *engine_; }
    HeadlessPlatform& platform() { return platform_; }
    const std::string& dataDir() const { return dataDir_; }

    using Verb = std::function<void(const std::string& args)>;
    // Lets a subsystem add a verb of its own.
    void addVerb(const std::string& name, Verb verb) { verbs_[name] = std::move(verb); }

private:
    void addInputVerbs();
    void addWorldVerbs();
    void addMediaVerbs();
    void addQueryVerbs();
    void frames(int n);
    SceneObject& object(const std::string& name);
    void say(const std::string& text);

    HeadlessOptions options_;
    std::ostream& out_;
    HeadlessPlatform platform_;
    std::unique_ptr<Engine> engine_;
    std::map<std::string, Verb> verbs_;
    std::string dataDir_;
    bool ownsDataDir_ = false;
    std::string cacheDir_;
    bool ownsCacheDir_ = false;
    MapSource maps_;
    std::string scriptDir_ = ".";
    double dt_ = 0.0166667;
    bool releaseButtonAfterFrame_ = false;
};

}  // namespace cruscotto
