#include "platform/curl/curl_library.hpp"

#include <dlfcn.h>

#include <mutex>

namespace cruscotto {

namespace {

template <typename F>
bool find(void* library, F& call, const char* name) {
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

}  // namespace

const CurlLibrary* CurlLibrary::get(std::string& error) {
    static CurlLibrary library;
    static bool ok = false;
    static std::string why;
    static std::once_flag opened;
    std::call_once(opened, [] {
        // Kept open to the end of the process, as curl's global state must be.
        void* curl = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!curl) {
            const char* e = dlerror();
            why = std::string("libcurl.so.4 not loaded: ") + (e ? e : "?");
            return;
        }
        CurlLibrary& l = library;
        decltype(&curl_global_init) globalInit = nullptr;
        ok = find(curl, globalInit, "curl_global_init") &&
             find(curl, l.easyInit, "curl_easy_init") &&
             find(curl, l.easySetopt, "curl_easy_setopt") &&
             find(curl, l.easyGetinfo, "curl_easy_getinfo") &&
             find(curl, l.easyCleanup, "curl_easy_cleanup") &&
             find(curl, l.easyStrerror, "curl_easy_strerror") &&
             find(curl, l.multiInit, "curl_multi_init") &&
             find(curl, l.multiAddHandle, "curl_multi_add_handle") &&
             find(curl, l.multiRemoveHandle, "curl_multi_remove_handle") &&
             find(curl, l.multiPerform, "curl_multi_perform") &&
             find(curl, l.multiInfoRead, "curl_multi_info_read") &&
             find(curl, l.multiCleanup, "curl_multi_cleanup") &&
             find(curl, l.multiStrerror, "curl_multi_strerror");
        if (!ok) {
            why = "libcurl.so.4 lacks a function it should have";
            return;
        }
        // No other thread can be using curl yet: it was not in the process before this.
        if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            ok = false;
            why = "libcurl could not be initialised";
        }
    });
    if (!ok) error = why;
    return ok ? &library : nullptr;
}

}  // namespace cruscotto
