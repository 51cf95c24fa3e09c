#pragma once
// A named object of the scene: hierarchy, activation, transform, and the parts the renderer,
// the text, interface, audio and input layers look at. Components are attached to it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/interface_button.hpp"
#include "engine/math.hpp"
#include "engine/renderer.hpp"
#include "engine/text.hpp"
#include "platform/errors.hpp"

namespace cruscotto {

class Scene;
class AudioSource;
class EulerMemo;

class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    Scene& scene() const { return *scene_; }

    SceneObject* parent() const { return parent_; }
    int childCount() const { return int(children_.size()); }
    // Throws IndexOutOfRange past the last child.
    SceneObject& child(int index) const;
    const std::vector<SceneObject*>& children() const { return children_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Setting a transform or the activation to what it already is changes nothing that is
    // seen (engine/visible.hpp).
    Vec3 localPosition() const { return position_; }
    void setLocalPosition(Vec3 p);
    Vec3 localScale() const { return scale_; }
    void setLocalScale(Vec3 s);
    Quat localRotation() const { return rotation_; }
    void setLocalRotation(Quat q);
    // Degrees, applied Z, then X, then Y about the parent's axes.
    void setLocalEulerAngles(Vec3 degrees);
    // Read back, each angle in [0, 360).
    Vec3 localEulerAngles() const;
    Vec3 eulerAngles() const;  // world
    Quat worldRotation() const;
    Vec3 worldPosition() const;
    Vec3 worldScale() const;

    // Objects that receive presses and releases.
    bool pressSensitive = false;

    // Optional parts; none unless the scene gives them.
    Renderer* renderer() const { return renderer_.get(); }
    TextMesh* textMesh() const { return text_.get(); }
    UiLabel* label() const { return label_.get(); }
    InterfaceButton* button() const { return button_.get(); }
    AudioSource* audioSource() const { return audio_.get(); }
    // The same parts, for callers that rely on the scene contract: a missing part throws.
    Renderer& requireRenderer() const;
    TextMesh& requireTextMesh() const;
    UiLabel& requireLabel() const;
    AudioSource& requireAudioSource() const;

    Renderer& addRenderer();
    TextMesh& addTextMesh();
    UiLabel& addLabel();
    InterfaceButton& addButton();
    AudioSource& addAudioSource();

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component& addComponent(std::unique_ptr<Component> component);
    template <class T>
    T& addComponent() {
        return static_cast<T&>(addComponent(Component::make<T>()));
    }

    // The first component of a kind; none when there is none.
    template <class T>
    T* findComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // The same, throwing MissingComponent when there is none.
    template <class T>
    T& component() const {
        if (auto* t = findComponent<T>()) return *t;
        throwMissingComponent(typeid(T).name());
    }
    Component* findComponent(std::string_view typeName) const;
    Component& component(std::string_view typeName) const;
    template <class T>
    T& component(std::string_view typeName) const {
        auto* t = dynamic_cast<T*>(&component(typeName));
        if (!t) throwMissingComponent(typeName);
        return *t;
    }

private:
    friend class Scene;
    [[noreturn]] void throwMissingComponent(std::string_view kind) const;
    void refreshActive(bool parentActive);
    void moved() const;

    Scene* scene_;
    std::string name_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    Vec3 position_;
    Vec3 scale_{1, 1, 1};
    Quat rotation_;
    // For the objects turned or read by angles only.
    mutable std::unique_ptr<EulerMemo> euler_;
    EulerMemo& euler() const;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<TextMesh> text_;
    std::unique_ptr<UiLabel> label_;
    std::unique_ptr<InterfaceButton> button_;
    std::unique_ptr<AudioSource> audio_;
    std::vector<std::unique_ptr<Component>> components_;
};

// An audio source on an object; one-shots go to the scene's audio output.
class AudioSource {
public:
    explicit AudioSource(SceneObject& owner) : owner_(&owner) {}
    void playOneShot(const AudioClipRef& clip, float volume);

private:
    SceneObject* owner_;
};

}  // namespace cruscotto
