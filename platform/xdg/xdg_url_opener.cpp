/*
 * Turns a URL into the address the desktop may open, or into nothing, and passes the result to
 * GIO; a refusal and a failed launch both end as a warning in the log.
 */
#include "platform/xdg/xdg_url_opener.hpp"

#include <gio/gio.h>

#include "text/log_text.hpp"

namespace cruscotto {

namespace {
bool isPackageName(const std::string& s) {
    // Letters, digits, dots and underscores alone get through, so the id cannot add a parameter or
    // fragment to the store address it is appended to.
    if (s.empty() || s.size() > 255) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_')) return false;
    return true;
}
bool hasNoControlOrBlank(const std::string& s) {
    // Unsigned, so that UTF-8 bytes from 0x80 up pass; as negative chars they would count as below
    // the blank.
    for (unsigned char c : s)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}
}  // namespace

std::optional<std::string> XdgUrlOpener::desktopUriFor(const std::string& url) {
    const std::string store = "market://details?id=";
    if (url.rfind(store, 0) == 0) {
        std::string id = url.substr(store.size());
        if (!isPackageName(id)) return std::nullopt;
        return "https://play.google.com/store/apps/details?id=" + id;
    }
    if ((url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0) &&
        hasNoControlOrBlank(url) && url.size() <= 2048)
        return url;
    return std::nullopt;
}

void XdgUrlOpener::openUrl(const std::string& url) {
    auto uri = desktopUriFor(url);
    if (!uri) {
        log_.warning("VVV::: not opening \"" + logQuote(url.substr(0, 80)) +
                     "\": not a web address");
        return;
    }
    GError* err = nullptr;
    if (!g_app_info_launch_default_for_uri(uri->c_str(), nullptr, &err)) {
        log_.warning("VVV::: cannot open " + logQuote(*uri) + ": " +
                     logQuote(err ? err->message : "unknown error"));
        if (err) g_error_free(err);
    }
}

}  // namespace cruscotto
