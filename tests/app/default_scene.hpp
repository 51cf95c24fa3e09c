#pragma once
// The default dashboard scene as the build's assets hold it, with every component registered.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene.hpp"
#include "platform/resources.hpp"

namespace cruscotto::testing {

std::string defaultScenePath();
// missing, when given, receives the pictures and clips the scene names that the assets lack.
std::unique_ptr<Scene> loadDefaultScene(Resources& resources,
                                        std::vector<std::string>* missing = nullptr);

}  // namespace cruscotto::testing
