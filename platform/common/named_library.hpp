#pragma once
// A shared library opened by name (dlopen) when it is first needed rather than linked, so that
// the libraries it brings cost no start-up: opened once for the process and kept open to its
// end, its functions looked up into a struct of pointers. Safe from any thread.
#include <dlfcn.h>

#include <mutex>
#include <string>

namespace cruscotto {

// Looks a function of an opened library up into call; whether it is there.
template <typename F>
bool findFunction(void* library, F& call, const char* name) {
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

// The Library of pointers that bind (bool(void* handle, Library&, std::string& why)) filled from
// soname, opened on the first call; none, with the reason in error, when it cannot be opened or
// bind refused it.
template <typename Library, typename Bind>
const Library* openNamedLibrary(const char* soname, Bind bind, std::string& error) {
    static Library library;
    static bool ok = false;
    static std::string why;
    static std::once_flag opened;
    std::call_once(opened, [&] {
        void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            why = std::string(soname) + " not loaded: " + (e ? e : "?");
            return;
        }
        ok = bind(handle, library, why);
    });
    if (!ok) error = why;
    return ok ? &library : nullptr;
}

}  // namespace cruscotto
