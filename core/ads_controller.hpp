#pragma once
// The advertising hook: registers itself and answers GetInstance(); it shows nothing.
#include <string>

#include "engine/component.hpp"

namespace cruscotto {

class AdsController : public Component {
public:
    static constexpr std::string_view kind = "AdsController";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    ~AdsController() override;

    static AdsController* GetInstance() { return instance; }
    void ShowRewardedAd() {}

    std::string store_id;
    std::string video_ad = "rewardedVideo";
    std::string banner_ad = "banner";

private:
    static inline AdsController* instance = nullptr;
};

}  // namespace cruscotto
