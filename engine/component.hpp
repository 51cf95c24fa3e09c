#pragma once
// The component base and the engine's contract with every component (docs/engine.md has the
// whole life cycle).
//
// Life cycle:
//  - Construction: the constructor sets the construction defaults. The scene then overrides
//    any field listed by describe() for this object, before any routine runs.
//  - start(): once per component, in scene order (depth-first, as written in the scene file,
//    components in their order on the object), before the first frame. A component whose
//    object is inactive starts on the first frame its object is active, before its update().
//  - A frame: (1) the frame clock advances (time(), deltaTime()); (2) the HTTP client, the
//    location service, the image decoder, the cache, the map pictures, the backlight, the
//    media players and the track files are polled; (3) the presses and releases of this frame
//    are delivered to the touched object's components; (4) update() of every component on an
//    active object, in scene order; (5) stepped tasks whose wait is over resume. The runtime then
//    draws, when anything seen changed (engine/visible.hpp).
//  - Input: pressed() when the pointer goes down on the object (it must be press-sensitive);
//    released() when that press ends, wherever the pointer is; releasedOver() when it ends
//    with the pointer still over the object. A component uses one of the two release kinds.
//  - Failure: a routine or task step that throws is caught by the engine, which logs one line
//    naming the component, its object, the routine and the error; that routine (or task)
//    ends, every other routine runs, and the next frame runs as usual. A start that throws is
//    not run again.
//  - A stepped task (engine/task.hpp) belongs to the component it is a member of; it goes on
//    while that component's object is inactive.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/fields.hpp"
#include "platform/log.hpp"

namespace cruscotto {

class Engine;
class Scene;
class SceneObject;
struct Services;

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The type name as the scene and other components give it as text ("DigitController").
    virtual std::string_view typeName() const = 0;
    virtual void describe(Fields& fields) { (void)fields; }

    virtual void start() {}
    virtual void update() {}
    virtual void pressed() {}
    virtual void released() {}
    virtual void releasedOver() {}

    SceneObject& object() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;
    Services& services() const;
    float time() const;
    float deltaTime() const;
    // A debug line unless told otherwise (warnings: something refused or left out).
    void log(std::string_view line, LogLevel level = LogLevel::debug) const;

    bool started() const { return started_; }

    // A new component of kind T, which knows whether T has an update() of its own: once
    // started, a component with the empty one above has no place in the frame. A component
    // made any other way is updated every frame.
    template <class T>
    static std::unique_ptr<T> make() {
        auto c = std::make_unique<T>();
        static_cast<Component&>(*c).ownUpdate_ =
            !std::is_same_v<decltype(&T::update), void (Component::*)()>;
        return c;
    }

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    bool started_ = false;
    bool ownUpdate_ = true;
};

}  // namespace cruscotto
