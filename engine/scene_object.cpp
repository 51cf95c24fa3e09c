/*
 * Runs the transform, activation, part and component side of a scene object. World values are not
 * stored: each read walks the parent chain and combines the local values found there. Setters
 * compare first, so only a real difference is reported as a visible change. Activation flows the
 * other way, pushed down the subtree into a cached flag that the transform setters consult. The
 * scene is told separately when activation or the set of components changes.
 */
#include "engine/scene_object.hpp"

#include <fmt/format.h>

#include "engine/euler_memo.hpp"
#include "engine/scene.hpp"

namespace cruscotto {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}
// Defined here because the header only forward-declares EulerMemo, and unique_ptr needs the
// complete type to delete it.
SceneObject::~SceneObject() = default;

SceneObject& SceneObject::child(int index) const {
    if (index < 0 || index >= int(children_.size()))
        throw IndexOutOfRange(fmt::format("child index {} out of range on \"{}\" ({} children)",
                                          index, name_, children_.size()));
    return *children_[size_t(index)];
}

void SceneObject::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    // A root counts as having an active parent. Under an inactive parent the result stays false
    // even when active is true.
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    scene_->activationChanged();
    // Not moved(): after a switch to inactive the cached flag is already false, and moved() would
    // keep silent about an object that has just vanished.
    noteVisibleChange();
}

// Children keep their own active_, so switching a parent off and on again brings back only those
// that were on before.
void SceneObject::refreshActive(bool parentActive) {
    bool now = parentActive && active_;
    activeInHierarchy_ = now;
    for (auto* c : children_) c->refreshActive(now);
}

// What an inactive object does is not seen; it is drawn anew when it comes back.
void SceneObject::moved() const {
    if (activeInHierarchy_) noteVisibleChange();
}

void SceneObject::setLocalPosition(Vec3 p) {
    if (p == position_) return;
    position_ = p;
    moved();
}

void SceneObject::setLocalScale(Vec3 s) {
    if (s == scale_) return;
    scale_ = s;
    moved();
}

void SceneObject::setLocalRotation(Quat q) {
    if (q == rotation_) return;
    rotation_ = q;
    moved();
}

// Made on first use, also from const reads such as eulerAngles(), which is why the member is
// mutable.
EulerMemo& SceneObject::euler() const {
    if (!euler_) euler_ = std::make_unique<EulerMemo>();
    return *euler_;
}

void SceneObject::setLocalEulerAngles(Vec3 degrees) {
    setLocalRotation(euler().quatFromEuler(degrees));
}
Vec3 SceneObject::localEulerAngles() const { return eulerFromQuat(rotation_); }
Vec3 SceneObject::eulerAngles() const { return euler().eulerFromQuat(worldRotation()); }

// Each ancestor multiplies from the left, so the object's own rotation acts first and the root's
// last.
Quat SceneObject::worldRotation() const {
    Quat q = rotation_;
    for (auto* p = parent_; p; p = p->parent_) q = p->rotation_ * q;
    return q;
}

// A plain product per axis that ignores rotations: (1, 3, 1) under a parent of (2, 1, 1) gives (2,
// 3, 1) however either is turned.
Vec3 SceneObject::worldScale() const {
    Vec3 s = scale_;
    for (auto* p = parent_; p; p = p->parent_)
        s = {s.x * p->scale_.x, s.y * p->scale_.y, s.z * p->scale_.z};
    return s;
}

// Each ancestor scales, then rotates, then shifts the point; another order would give a different
// place. Position (1, 0, 0) under an unrotated root at (5, 0, 0) with scale 2 ends at (7, 0, 0).
Vec3 SceneObject::worldPosition() const {
    Vec3 p = position_;
    for (auto* a = parent_; a; a = a->parent_) {
        p = {p.x * a->scale_.x, p.y * a->scale_.y, p.z * a->scale_.z};
        p = rotate(a->rotation_, p) + a->position_;
    }
    return p;
}

Renderer& SceneObject::requireRenderer() const {
    if (!renderer_)
        throw MissingComponent(fmt::format("scene object \"{}\" has no renderer", name_));
    return *renderer_;
}
TextMesh& SceneObject::requireTextMesh() const {
    if (!text_) throw MissingComponent(fmt::format("scene object \"{}\" has no 3D text", name_));
    return *text_;
}
UiLabel& SceneObject::requireLabel() const {
    if (!label_)
        throw MissingComponent(fmt::format("scene object \"{}\" has no interface label", name_));
    return *label_;
}
AudioSource& SceneObject::requireAudioSource() const {
    if (!audio_)
        throw MissingComponent(fmt::format("scene object \"{}\" has no audio source", name_));
    return *audio_;
}

Renderer& SceneObject::addRenderer() {
    // The comma keeps both steps under the if, so a repeated call returns the existing part and
    // reports nothing.
    if (!renderer_) renderer_ = std::make_unique<Renderer>(), noteVisibleChange();
    return *renderer_;
}
TextMesh& SceneObject::addTextMesh() {
    if (!text_) text_ = std::make_unique<TextMesh>(), noteVisibleChange();
    return *text_;
}
UiLabel& SceneObject::addLabel() {
    if (!label_) label_ = std::make_unique<UiLabel>(), noteVisibleChange();
    return *label_;
}
InterfaceButton& SceneObject::addButton() {
    if (!button_) button_ = std::make_unique<InterfaceButton>(), noteVisibleChange();
    return *button_;
}
AudioSource& SceneObject::addAudioSource() {
    if (!audio_) audio_ = std::make_unique<AudioSource>(*this);
    return *audio_;
}

// Takes ownership; the pointer must not be null. The object is linked before the scene is
// notified, and the returned reference survives growth of the vector, which moves only the
// pointers.
Component& SceneObject::addComponent(std::unique_ptr<Component> component) {
    component->object_ = this;
    components_.push_back(std::move(component));
    scene_->componentsChanged();
    return *components_.back();
}

Component* SceneObject::findComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

Component& SceneObject::component(std::string_view typeName) const {
    if (auto* c = findComponent(typeName)) return *c;
    throwMissingComponent(typeName);
}

void SceneObject::throwMissingComponent(std::string_view kind) const {
    throw MissingComponent(fmt::format("scene object \"{}\" has no {}", name_, kind));
}

// An empty clip, or a scene without audio output, plays nothing and throws nothing.
void AudioSource::playOneShot(const AudioClipRef& clip, float volume) {
    if (!clip) return;
    if (auto* out = owner_->scene().audioOut) out->playOneShot(*clip, volume);
}

}  // namespace cruscotto
