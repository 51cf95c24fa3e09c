/*
 * Loads the dashboard scene from the assets folder fixed at build time. The registry, reader and
 * loader live only for the call, and ownership of the scene passes to the caller.
 */
#include "tests/app/default_scene.hpp"

#include "app/registration.hpp"
#include "engine/scene_loader.hpp"
#include "platform/json/nlohmann_json_reader.hpp"

namespace cruscotto::testing {

std::string defaultScenePath() {
    return std::string(CRUSCOTTO_ASSETS_DIR) + "/scenes/dashboard.json";
}

std::unique_ptr<Scene> loadDefaultScene(Resources& resources, std::vector<std::string>* missing) {
    ComponentRegistry registry;
    registerAllComponents(registry);
    NlohmannJsonReader json;
    SceneLoader loader(registry, resources, json);
    auto scene = loader.loadFile(defaultScenePath());
    // Asked after loadFile(), once the scene's names have been looked up.
    if (missing) *missing = loader.missingResources();
    return scene;
}

}  // namespace cruscotto::testing
