/*
 * Keeps one set of objects in several views: storage_ owns them, roots_ and the child lists form
 * the tree, index_ finds them by name, and order_ caches the depth-first walk that create() marks
 * stale.
 */
#include "engine/scene.hpp"

#include <fmt/format.h>

namespace cruscotto {

Scene::Scene() = default;
Scene::~Scene() = default;

SceneObject& Scene::create(std::string name, SceneObject* parent) {
    // Held by unique_ptr, so pointers in the tree and the index stay valid when storage_ grows.
    storage_.push_back(std::make_unique<SceneObject>(*this, name));
    SceneObject* obj = storage_.back().get();
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(obj);
        // An object created under an inactive parent starts inactive in the hierarchy too.
        obj->activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        roots_.push_back(obj);
    }
    index_.try_emplace(std::move(name), obj);
    orderDirty_ = true;
    noteVisibleChange();
    return *obj;
}

SceneObject* Scene::find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

SceneObject& Scene::require(std::string_view name) const {
    if (auto* o = find(name)) return *o;
    throw MissingObject(fmt::format("no scene object named \"{}\"", name));
}

const std::vector<SceneObject*>& Scene::objects() const {
    if (orderDirty_) {
        order_.clear();
        order_.reserve(storage_.size());
        auto visit = [this](auto& self, SceneObject* o) -> void {
            order_.push_back(o);
            for (auto* c : o->children()) self(self, c);
        };
        for (auto* r : roots_) visit(visit, r);
        orderDirty_ = false;
    }
    return order_;
}

void Scene::componentsChanged() { ++componentRevision_; }

}  // namespace cruscotto
