#pragma once
// URLs handed to the desktop's default handler through GIO, never a shell. Only web addresses
// go out; a store link ("market://details?id=PACKAGE") becomes the store's web page for that
// package. Anything else is refused with a log line.
#include <optional>
#include <string>

#include "platform/log.hpp"
#include "platform/url_opener.hpp"

namespace cruscotto {

class XdgUrlOpener final : public UrlOpener {
public:
    explicit XdgUrlOpener(Log& log) : log_(log) {}
    void openUrl(const std::string& url) override;

    // What the desktop is asked to open for a URL, or none when it is refused.
    static std::optional<std::string> desktopUriFor(const std::string& url);

private:
    Log& log_;
};

}  // namespace cruscotto
