#pragma once
// libcurl, opened by name (dlopen) when HTTP is first needed, not at start-up: with the thirty
// libraries it needs (TLS, Kerberos, LDAP, SSH, ...) it cost every start several milliseconds
// before the first frame. Initialised once when opened; safe from any thread.
#include <curl/curl.h>

#include <string>

namespace cruscotto {

struct CurlLibrary {
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_strerror) multiStrerror = nullptr;

    // The library, opened and initialised on the first call; none, with the reason in error,
    // when it cannot be.
    static const CurlLibrary* get(std::string& error);
};

}  // namespace cruscotto
