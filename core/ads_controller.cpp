/*
 * Falls back to the configured store id when the component has none, then registers the component
 * for lookup through GetInstance().
 */
#include "core/ads_controller.hpp"

#include "engine/engine.hpp"
#include "platform/services.hpp"

namespace cruscotto {

void AdsController::describe(Fields& f) {
    f("store_id", store_id);
    f("video_ad", video_ad);
    f("banner_ad", banner_ad);
}

void AdsController::start() {
    if (store_id.empty() && services().configIn) store_id = services().config().adsStoreId;
    registerInstance(*this);
}

}  // namespace cruscotto
