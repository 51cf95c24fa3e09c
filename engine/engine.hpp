#pragma once
// The frame loop: start-up, input delivery, frame routines, stepped tasks, failure containment.
// See engine/component.hpp for the contract every component relies on.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/scene.hpp"
#include "engine/task_scheduler.hpp"
#include "platform/services.hpp"

namespace cruscotto {

class Engine {
public:
    Engine(std::unique_ptr<Scene> scene, Services services);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& scene() { return *scene_; }
    Services& services() { return services_; }
    TaskScheduler& tasks() { return tasks_; }

    // Runs every start routine once, in scene order. The first frame() calls it if needed.
    void startUp();
    // One frame of dt seconds.
    void frame(double dt);
    bool hasStarted() const { return startedUp_; }

    float time() const { return float(time_); }
    double preciseTime() const { return time_; }
    float deltaTime() const { return float(deltaTime_); }
    // 0 during start-up, 1 in the first frame.
    long frameCount() const { return frameCount_; }

    // Input, delivered in step 2 of the next frame.
    void press(SceneObject& object);
    void release(bool overObject);
    void pressButton(SceneObject& object);
    void releaseButton(bool overButton);
    SceneObject* pressedObject() const { return pressed_; }

    // Where the pointer touched the screen: landing, or moving while it is down. The touch
    // belongs to the object or interface button pressed with it, in the same frame or still held
    // from an earlier one; a touch that comes with no press belongs to nothing.
    struct Touch {
        PointerPosition at;
        SceneObject* on = nullptr;
    };
    void touch(PointerPosition at);
    // The last touch delivered in this frame; none in a frame without one.
    const std::optional<Touch>& touchThisFrame() const { return frameTouch_; }

    // Runs f, and logs instead of passing on what it throws.
    template <class F>
    void guarded(const Component* c, const SceneObject* o, std::string_view routine, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportFailure(c, o, routine, e.what());
        } catch (...) {
            reportFailure(c, o, routine, "unknown exception");
        }
    }
    // The same for a routine of c, whose object is looked up only for the log line: the frame's
    // loop reaches into no object.
    template <class F>
    void guarded(const Component& c, std::string_view routine, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportFailure(&c, &c.object(), routine, e.what());
        } catch (...) {
            reportFailure(&c, &c.object(), routine, "unknown exception");
        }
    }
    void reportFailure(const Component* c, const SceneObject* o, std::string_view routine,
                       std::string_view what);
    void log(std::string_view line, LogLevel level = LogLevel::debug);

private:
    struct InputEvent {
        enum Kind { press, release, buttonPress, buttonRelease, touch } kind;
        SceneObject* object;
        bool over;
        PointerPosition at{};
    };
    void claimTouch(SceneObject* by);
    void deliver(const InputEvent& e);
    void refreshRoutines();
    void refreshActiveRoutines();
    void updateFrom(size_t routine);
    void startComponent(Component& c);

    std::unique_ptr<Scene> scene_;
    Services services_;
    TaskScheduler tasks_;
    std::vector<Component*> routines_;
    unsigned routinesRevision_ = ~0u;
    // The routines on active objects, with their places in routines_, but for those started
    // with nothing to update: the frame's updates go through these without reaching into every
    // object, while no object's activation changes.
    std::vector<Component*> activeRoutines_;
    std::vector<size_t> activeRoutinePlaces_;
    unsigned activeRoutinesRevision_ = ~0u;
    bool activeRoutinesKnown_ = false;
    std::vector<InputEvent> input_;
    std::vector<InputEvent> delivering_;
    SceneObject* pressed_ = nullptr;
    SceneObject* pressedButton_ = nullptr;
    std::optional<Touch> frameTouch_;
    double time_ = 0;
    double deltaTime_ = 0;
    long frameCount_ = 0;
    bool startedUp_ = false;
};

}  // namespace cruscotto
