#pragma once
// A component kind with one registered instance, reached through a class-level accessor: the
// component registers itself in its start routine, and a component that is destroyed while
// registered leaves none behind, so a scene torn down never hands out a dangling pointer.
#include <string>
#include <string_view>

#include "platform/errors.hpp"

namespace cruscotto {

// T derives from SingleInstance<T> and names itself in T::instanceName ("dashboard controller").
template <class T>
class SingleInstance {
public:
    // The instance registered last; none before any has started.
    static T* getInstance() { return instance; }
    // The same, throwing MissingComponent when there is none.
    static T& requireInstance() {
        if (instance) return *instance;
        throw MissingComponent("no " + std::string(T::instanceName) + " registered");
    }

protected:
    SingleInstance() = default;
    ~SingleInstance() {
        if (owner == this) {
            instance = nullptr;
            owner = nullptr;
        }
    }
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    void registerInstance(T& self) {
        instance = &self;
        owner = this;
    }

    static inline T* instance = nullptr;

private:
    // Compared in the destructor, where the T is already gone.
    static inline const SingleInstance* owner = nullptr;
};

}  // namespace cruscotto
