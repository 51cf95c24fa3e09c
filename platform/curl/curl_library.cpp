/*
 * Looks up the libcurl functions by name in libcurl.so.4 and stores them in a table of function
 * pointers, then runs curl's global initialisation. Opening the library and keeping the table is
 * left to openNamedLibrary, which is given the callback that fills it.
 */
#include "platform/curl/curl_library.hpp"

#include "platform/common/named_library.hpp"

namespace cruscotto {

const CurlLibrary* CurlLibrary::get(std::string& error) {
    return openNamedLibrary<CurlLibrary>(
        "libcurl.so.4",
        [](void* curl, CurlLibrary& l, std::string& why) {
            decltype(&curl_global_init) globalInit = nullptr;
            // The chain stops at the first name that is not found and the callback returns false,
            // so a table it accepts has no null entry. globalInit stays a local because it is
            // needed just once, below, after every lookup has succeeded.
            if (!findFunction(curl, globalInit, "curl_global_init") ||
                !findFunction(curl, l.easyInit, "curl_easy_init") ||
                !findFunction(curl, l.easySetopt, "curl_easy_setopt") ||
                !findFunction(curl, l.easyGetinfo, "curl_easy_getinfo") ||
                !findFunction(curl, l.easyCleanup, "curl_easy_cleanup") ||
                !findFunction(curl, l.easyStrerror, "curl_easy_strerror") ||
                !findFunction(curl, l.multiInit, "curl_multi_init") ||
                !findFunction(curl, l.multiAddHandle, "curl_multi_add_handle") ||
                !findFunction(curl, l.multiRemoveHandle, "curl_multi_remove_handle") ||
                !findFunction(curl, l.multiPerform, "curl_multi_perform") ||
                !findFunction(curl, l.multiInfoRead, "curl_multi_info_read") ||
                !findFunction(curl, l.multiCleanup, "curl_multi_cleanup") ||
                !findFunction(curl, l.multiStrerror, "curl_multi_strerror")) {
                why = "libcurl.so.4 lacks a function it should have";
                return false;
            }
            // No other thread can be using curl yet: it was not in the process before this.
            if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
                why = "libcurl could not be initialised";
                return false;
            }
            return true;
        },
        error);
}

}  // namespace cruscotto
