/*
 * Changes the platform identifier and its system text together; any identifier other than android
 * gets the Linux text.
 */
#include "platform/headless/scripted_device.hpp"

namespace cruscotto {

void ScriptedDevice::setPlatform(PlatformId id) {
    platformId = id;
    osText = id == PlatformId::android ? "Android OS 14 / API-34 (cruscotto-emulated)"
                                       : "Linux 6.1 Debian 12";
}

}  // namespace cruscotto
