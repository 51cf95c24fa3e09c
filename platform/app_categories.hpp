#pragma once
// What kind of program each installed app is, as a Linux desktop entry's Categories say
// ("AudioVideo", "Player", "Maps", ...): how the launcher picks the apps it offers on a desktop.
#include <string>
#include <vector>

namespace cruscotto {

class AppCategories {
public:
    virtual ~AppCategories() = default;
    // In the order the entry lists them; empty for an app it does not know.
    virtual std::vector<std::string> categoriesOf(const std::string& packageName) = 0;
};

}  // namespace cruscotto
