#pragma once
// Handing a URL to another app (store pages, the fallback web page).
#include <string>

namespace cruscotto {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void openUrl(const std::string& url) = 0;
};

}  // namespace cruscotto
