/*
 * Drives a scene frame by frame: services are polled, queued input is delivered, active components
 * are updated, and then due tasks are resumed. Input calls only queue events, which the next frame
 * hands to the components or button actions concerned. Component routines, input handlers and
 * polls run through guarded(), so what they throw is logged and the frame goes on. Two lists of
 * components are cached and rebuilt when the scene's revision numbers move, which spares the
 * update loop a walk over the objects.
 */
#include "engine/engine.hpp"

#include <fmt/format.h>

#include "text/log_text.hpp"

namespace cruscotto {

Engine::Engine(std::unique_ptr<Scene> scene, Services services)
    : scene_(std::move(scene)), services_(services) {
    // The parameter is already moved from, so the member is used. Component::engine() reaches the
    // engine through this pointer, which must be set before a component routine runs.
    scene_->engine = this;
    scene_->audioOut = services_.audioOut;
}

// tasks_ is declared after scene_, so suspended tasks end before their components go.
Engine::~Engine() = default;

// Flattens the components into one list in scene order. A rebuild also drops the active list,
// whose pointers and places refer to the old one.
void Engine::refreshRoutines() {
    if (routinesRevision_ == scene_->componentRevision()) return;
    routines_.clear();
    for (auto* o : scene_->objects())
        for (auto& c : o->components()) routines_.push_back(c.get());
    routinesRevision_ = scene_->componentRevision();
    activeRoutinesKnown_ = false;
}

// Keeps each chosen component's index in routines_, so that frame() can carry on in the full list.
// With A, B and C there and B's object inactive, the places are 0 and 2. A component without an
// update of its own is listed only until it has started.
void Engine::refreshActiveRoutines() {
    if (activeRoutinesKnown_ && activeRoutinesRevision_ == scene_->activationRevision()) return;
    activeRoutines_.clear();
    activeRoutinePlaces_.clear();
    for (size_t i = 0; i < routines_.size(); ++i) {
        Component* c = routines_[i];
        if (c->object().activeInHierarchy() && (c->ownUpdate_ || !c->started_)) {
            activeRoutines_.push_back(c);
            activeRoutinePlaces_.push_back(i);
        }
    }
    activeRoutinesRevision_ = scene_->activationRevision();
    activeRoutinesKnown_ = true;
}

// Every routine from this one on, each looked at for its object's activation as it comes.
void Engine::updateFrom(size_t routine) {
    for (size_t i = routine; i < routines_.size(); ++i) {
        Component* c = routines_[i];
        if (!c->object().activeInHierarchy()) continue;
        if (!c->started_) startComponent(*c);
        guarded(*c, "update", [&] { c->update(); });
    }
}

void Engine::startComponent(Component& c) {
    // Set before start() runs, so a start routine that throws is logged once and not tried again
    // in the next frame.
    c.started_ = true;
    // Started, it may have no more place in the list.
    activeRoutinesKnown_ = false;
    guarded(&c, &c.object(), "start", [&] { c.start(); });
}

void Engine::startUp() {
    if (startedUp_) return;
    startedUp_ = true;
    refreshRoutines();
    // A start routine may attach components; those start with the first frame.
    auto snapshot = routines_;
    // A component on an inactive object stays unstarted here; the frame that first finds its
    // object active starts it just before its update.
    for (auto* c : snapshot)
        if (!c->started_ && c->object().activeInHierarchy()) startComponent(*c);
}

void Engine::frame(double dt) {
    startUp();
    // Count and times move on before the polls, so everything run later in this frame reads the
    // same values.
    ++frameCount_;
    deltaTime_ = dt;
    time_ += dt;
    // A service may be absent. Each poll has its own guard, so one that throws does not keep the
    // next from running.
    if (services_.httpIn) guarded(nullptr, nullptr, "HTTP poll", [&] { services_.httpIn->poll(); });
    if (services_.locationIn)
        guarded(nullptr, nullptr, "location poll", [&] { services_.locationIn->poll(); });
    if (services_.imagesIn)
        guarded(nullptr, nullptr, "picture poll", [&] { services_.imagesIn->poll(); });
    if (services_.cacheIn)
        guarded(nullptr, nullptr, "cache poll", [&] { services_.cacheIn->poll(); });
    if (services_.mapsIn) guarded(nullptr, nullptr, "map poll", [&] { services_.mapsIn->poll(); });
    if (services_.backlightOut)
        guarded(nullptr, nullptr, "backlight poll", [&] { services_.backlightOut->poll(); });
    if (services_.lightIn)
        guarded(nullptr, nullptr, "light sensor poll", [&] { services_.lightIn->poll(); });
    if (services_.mediaIn)
        guarded(nullptr, nullptr, "media poll", [&] { services_.mediaIn->poll(); });
    if (services_.tracksOut)
        guarded(nullptr, nullptr, "track poll", [&] { services_.tracksOut->poll(); });

    // Handlers may queue more input while events are delivered: it lands in input_ and waits for
    // the next frame, leaving the vector being walked untouched.
    delivering_.swap(input_);
    input_.clear();
    // Cleared before delivery, so last frame's touch is gone and this frame's stays readable
    // during the updates and tasks.
    frameTouch_.reset();
    for (auto& e : delivering_) deliver(e);
    delivering_.clear();

    // Components attached by the input handlers above are picked up here; those attached during
    // the updates wait for the next frame.
    refreshRoutines();
    refreshActiveRoutines();
    const unsigned activation = activeRoutinesRevision_;
    // Nothing in the loop changes the list: refreshActiveRoutines() alone does.
    for (size_t k = 0, n = activeRoutines_.size(); k < n; ++k) {
        Component* c = activeRoutines_[k];
        if (!c->started_) startComponent(*c);
        guarded(*c, "update", [&] { c->update(); });
        // Something was activated or deactivated: the rest as they stand now.
        if (scene_->activationRevision() != activation) {
            // With places 0, 2 and 5, a change made by the second routine continues at place 3 of
            // the full list. An object just activated there still gets its update, and nothing
            // earlier runs twice.
            updateFrom(activeRoutinePlaces_[k] + 1);
            break;
        }
    }

    // Tasks come last, so they see what this frame's updates have done.
    tasks_.resumeDue(frameCount_, time_);
}

void Engine::press(SceneObject& object) { input_.push_back({InputEvent::press, &object, false}); }
void Engine::release(bool overObject) {
    input_.push_back({InputEvent::release, nullptr, overObject});
}
void Engine::pressButton(SceneObject& object) {
    input_.push_back({InputEvent::buttonPress, &object, false});
}
void Engine::releaseButton(bool overButton) {
    input_.push_back({InputEvent::buttonRelease, nullptr, overButton});
}
void Engine::touch(PointerPosition at) {
    input_.push_back({InputEvent::touch, nullptr, false, at});
}

// Covers a touch delivered before its press in the same frame. The first claim holds; a touch that
// already has an owner keeps it.
void Engine::claimTouch(SceneObject* by) {
    if (frameTouch_ && !frameTouch_->on) frameTouch_->on = by;
}

void Engine::deliver(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::press: {
            // Recorded even when the object is inactive or not press sensitive: pressedObject()
            // and later touches still refer to it, only the handlers are skipped.
            pressed_ = e.object;
            claimTouch(pressed_);
            if (!pressed_->activeInHierarchy() || !pressed_->pressSensitive) return;
            for (auto& c : pressed_->components())
                guarded(c.get(), pressed_, "press", [&] { c->pressed(); });
            return;
        }
        case InputEvent::release: {
            SceneObject* o = pressed_;
            // Forgotten before the handlers run, so pressedObject() is already null in released().
            // The state is also cleared when the object was deactivated while held.
            pressed_ = nullptr;
            if (!o || !o->activeInHierarchy() || !o->pressSensitive) return;
            for (auto& c : o->components()) guarded(c.get(), o, "release", [&] { c->released(); });
            // A second pass, so every component has had released() before the first
            // releasedOver().
            if (e.over)
                for (auto& c : o->components())
                    guarded(c.get(), o, "release", [&] { c->releasedOver(); });
            return;
        }
        case InputEvent::buttonPress: {
            pressedButton_ = e.object;
            claimTouch(pressedButton_);
            auto* b = pressedButton_->button();
            if (!b || !pressedButton_->activeInHierarchy()) return;
            for (auto& a : b->pressActions) guarded(nullptr, pressedButton_, "button press", a);
            return;
        }
        case InputEvent::buttonRelease: {
            SceneObject* o = pressedButton_;
            pressedButton_ = nullptr;
            auto* b = o ? o->button() : nullptr;
            if (!b || !o->activeInHierarchy()) return;
            for (auto& a : b->releaseActions) guarded(nullptr, o, "button release", a);
            if (e.over)
                for (auto& h : b->clickHandlers) guarded(nullptr, o, "button click", h);
            return;
        }
        case InputEvent::touch:
            // A later touch replaces an earlier one. If both an object and a button are held, the
            // object owns it.
            frameTouch_ = Touch{e.at, pressed_ ? pressed_ : pressedButton_};
            return;
    }
}

// Without a component the engine is named: a failing click handler on Start logs error: engine on
// "Start" in button click, then the quoted message.
void Engine::reportFailure(const Component* c, const SceneObject* o, std::string_view routine,
                           std::string_view what) {
    std::string who = c ? std::string(c->typeName()) : std::string("engine");
    if (o)
        log(fmt::format("error: {} on \"{}\" in {}: {}", who, o->name(), routine, logQuote(what)),
            LogLevel::error);
    else
        log(fmt::format("error: {} in {}: {}", who, routine, logQuote(what)), LogLevel::error);
}

void Engine::log(std::string_view line, LogLevel level) {
    if (services_.logOut) services_.logOut->line(level, line);
}

// Component conveniences live here, where the engine is complete.
Scene& Component::scene() const { return object_->scene(); }
// Usable only once an Engine has taken the scene. The services, times and log below all go through
// here.
Engine& Component::engine() const { return *object_->scene().engine; }
Services& Component::services() const { return engine().services(); }
float Component::time() const { return engine().time(); }
float Component::deltaTime() const { return engine().deltaTime(); }
void Component::log(std::string_view line, LogLevel level) const { engine().log(line, level); }

}  // namespace cruscotto
