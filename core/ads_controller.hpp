/*
 * Keeps three ad identifiers as described fields and exposes the one instance that start()
 * registers; ShowRewardedAd() has an empty body.
 */
#pragma once
// The advertising hook: registers itself and answers GetInstance(); it shows nothing.
#include <string>

#include "engine/component.hpp"
#include "engine/single_instance.hpp"

namespace cruscotto {

class AdsController : public Component, public SingleInstance<AdsController> {
public:
    static constexpr std::string_view kind = "AdsController";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;

    static constexpr std::string_view instanceName = "advertising hook";
    static AdsController* GetInstance() { return getInstance(); }
    void ShowRewardedAd() {}

    // A value set here wins; start() takes the configuration's adsStoreId only while this is
    // empty.
    std::string store_id;
    std::string video_ad = "rewardedVideo";
    std::string banner_ad = "banner";
};

}  // namespace cruscotto
