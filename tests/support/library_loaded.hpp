#pragma once
// Whether a shared library is in this process already, for the tests of those opened by name
// when first needed: asked without loading it.
#include <dlfcn.h>

namespace cruscotto::testing {

inline bool libraryLoaded(const char* soname) {
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

}  // namespace cruscotto::testing
