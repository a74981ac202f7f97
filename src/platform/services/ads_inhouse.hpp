#pragma once
// The desktop ads service: in-house ads. A shown ad is a full-screen overlay
// above every layer promoting one of our own songs, with a countdown: a
// rewarded video earns its reward when the countdown ends and can be closed
// after that; an interstitial can be closed after kInterstitialLockSeconds.
//
// Deployment settings (settings.json key / environment variable):
//   adsAvailable  / VELKARI_ADS_AVAILABLE   flag, default on: off means nothing ever loads
//   adsLoadDelay  / VELKARI_ADS_LOAD_DELAY  seconds from a load to its answer, default 1
//   adsFillRate   / VELKARI_ADS_FILL_RATE   0..1, the share of loads that find an ad, default 1
//
// While an ad is on screen it holds the device as a phone's ad does: the
// back key closes it once it may be closed (and reaches nothing beneath), and
// the game's audio output is paused.
//
// Callbacks are raised from the service's own step (a kept object's Update),
// so they reach the game on the main thread, after the call that caused them.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/services/ads.hpp"

namespace vk {

class Text;
class Image;

struct InHouseAdsSettings {
    bool available = true;
    float loadDelay = 1;
    float fillRate = 1;
    static InHouseAdsSettings FromSettings();
};

// What an ad promotes.
struct AdCreative {
    std::string title;     // the song's name
    std::string subtitle;  // its author
};

class InHouseAds final : public AdsMediationService {
  public:
    static constexpr float kRewardedSeconds = 15;
    static constexpr float kInterstitialLockSeconds = 3;
    // Above the popups and the screen fade.
    static constexpr int kOverlayOrder = 32000;

    explicit InHouseAds(InHouseAdsSettings settings = InHouseAdsSettings::FromSettings());
    ~InHouseAds() override;

    void ValidateIntegration() override;
    void Init(const std::string& appKey) override;
    bool IsInterstitialReady() override { return interstitialReady_; }
    void LoadInterstitial() override;
    void ShowInterstitial(const std::string& placement) override;
    bool IsRewardedVideoAvailable() override { return rewardedAvailable_; }
    void ShowRewardedVideo(const std::string& placement) override;
    void OnApplicationPause(bool paused) override { paused_ = paused; }

    // Where the ads' songs come from (the game sets it); unset or empty, a
    // generic card is shown.
    void SetCreativeSource(std::function<AdCreative()> source) { creativeSource_ = std::move(source); }
    // A uniform value in [0, 1) for the fill rate; the shared generator by default.
    void SetRandom(std::function<float()> random) { random_ = std::move(random); }
    const InHouseAdsSettings& settings() const { return settings_; }

    // Advances loads and the ad on screen, then raises what is due. Its
    // driver calls it once per frame with the unscaled frame time.
    void Step(float seconds);

    // The ad on screen.
    enum class Showing { None, Rewarded, Interstitial };
    Showing showing() const { return showing_; }
    // Whole seconds left on the countdown (0 once it has ended).
    int secondsLeft() const;
    bool closable() const;
    GameObject* overlay() const { return overlay_.get(); }
    // The overlay's buttons.
    void Close();
    void ClickPlay();

  private:
    struct Load {
        bool running = false;
        float left = 0;
    };
    void EnsureDriver();
    bool Fill();
    void StartRewardedLoad();
    void Queue(std::function<void()> callback);
    void OpenOverlay(Showing kind);
    void UpdateOverlay();
    void DestroyOverlay();
    void HoldDevice();
    void ReleaseDevice();

    InHouseAdsSettings settings_;
    std::function<AdCreative()> creativeSource_;
    std::function<float()> random_;
    bool inited_ = false;
    bool paused_ = false;
    bool interstitialReady_ = false;
    bool rewardedAvailable_ = false;
    Load interstitialLoad_, rewardedLoad_;
    Showing showing_ = Showing::None;
    std::string placement_;
    float elapsed_ = 0;
    bool rewardEarned_ = false;
    int backCapture_ = 0;  // 0: the device is not held
    std::vector<std::function<void()>> pending_;
    Ref<GameObject> driver_;
    Ref<GameObject> overlay_;
    Ref<Text> countdownText_, footerText_;
    Ref<Image> countdownRing_;
    Ref<GameObject> countdown_, closeButton_;
};

}  // namespace vk
