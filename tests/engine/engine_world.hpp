#pragma once
// The engine tests' fixture: an engine on the headless platform with an empty scene, no assets
// and no data directory; the tests bring their own components.
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "platform/headless/headless_platform.hpp"

namespace cruscotto::testing {

class EngineWorld {
public:
    EngineWorld()
        : platform("/nonexistent"),
          engine(std::make_unique<Engine>(std::make_unique<Scene>(), platform.services())) {}

    Scene& scene() { return engine->scene(); }
    SceneObject& add(const std::string& name, SceneObject* parent = nullptr) {
        return scene().create(name, parent);
    }
    template <class T>
    T& attach(SceneObject& o) {
        return o.addComponent<T>();
    }
    // n frames of dt seconds (the first runs start-up first); the local clock follows.
    void frames(int n = 1, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) {
            platform.advance(dt);
            engine->frame(dt);
        }
    }
    // Log lines, without "log: ".
    std::vector<std::string> logLines() const { return platform.events.logLines(); }

    HeadlessPlatform platform;
    std::unique_ptr<Engine> engine;
};

}  // namespace cruscotto::testing
