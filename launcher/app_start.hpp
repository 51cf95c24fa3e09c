#pragma once
// Starting an installed app through the Android bridge: the package manager's launch intent
// for the package, handed to the current activity.
#include <string>

namespace cruscotto {

class Component;

// Nothing happens off Android. An intent the package manager refuses to give is logged and the
// fallback web page opens instead; a package without one is logged and nothing starts. Logs
// under from.
void startApp(const Component& from, const std::string& packageName);

}  // namespace cruscotto
