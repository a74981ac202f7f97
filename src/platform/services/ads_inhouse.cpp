/*
 * Simulates an ads service on a per-frame step: loads are timers, a shown ad is an overlay with an
 * elapsed time, and events are queued functions. Init creates the driver object and starts the
 * first rewarded load; the driver then calls Step, which advances the timers, lets Fill decide
 * whether a load succeeds and raises the queued events. Showing an ad uses up its readiness, opens
 * the overlay and takes the back key and the sound. Close gives those back and, after a rewarded
 * video, starts the next load. The process-wide service slot is kept here too.
 */
#include "platform/services/ads_inhouse.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.hpp"
#include "platform/data/settings.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/time.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "platform/input/input.hpp"
#include "platform/render/procedural_art.hpp"

namespace vk {

namespace {

// The board's palette.
constexpr Color kInk = Color::Hex(0x25282E);
constexpr Color kBackdrop = Color::Hex(0x16171B);  // the ink, between its two tones
constexpr Color kMutedInk = Color::Hex(0x7A8CA9);
constexpr Color kGround = Color::Hex(0xF9F6EF);
constexpr Color kAccent = Color::Hex(0x3F8BF4);
constexpr Color kAccentLight = Color::Hex(0x6ECAF1);
constexpr Color kPaper = Color::Hex(0xE7E7E8);

// Links the engine's frame update to the service. The service clears the pointer when it is
// destroyed, because this component can outlive it until the end of the frame.
class InHouseAdsDriver final : public Component {
  public:
    InHouseAds* service = nullptr;
    void Update() override {
        // Unscaled time keeps loads and countdowns running when the game slows or stops its own
        // time scale.
        if (service) service->Step(Time::unscaledDeltaTime());
    }
};

// Puts both anchors on one point, so the size is absolute and the position is an offset from that
// point of the parent.
RectTransform* Place(GameObject* go, Vec2 anchor, Vec2 size, Vec2 position) {
    auto* rect = RectTransform::Ensure(go);
    rect->SetAnchors(anchor, anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

Image* Shape(GameObject* parent, const std::string& name, SpritePtr sprite, Vec2 anchor, Vec2 size, Vec2 position,
             Color color, bool sliced = false) {
    auto* go = CreateObject(name, parent);
    Place(go, anchor, size, position);
    auto* image = go->AddComponent<Image>();
    image->sprite = std::move(sprite);
    image->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
    image->color = color;
    // Decoration must not catch the pointer; a press on a button's icon has to reach the button's
    // own image.
    image->raycastTarget = false;
    return image;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& text, int size, FontStyle style,
            Color color, Vec2 anchor, Vec2 box, Vec2 position) {
    auto* go = CreateObject(name, parent);
    Place(go, anchor, box, position);
    auto* label = go->AddComponent<Text>();
    label->text = text;
    label->fontSize = size;
    label->fontStyle = style;
    label->color = color;
    label->alignment = TextAnchor::MiddleCenter;
    label->supportRichText = false;  // song names are shown as they are
    label->raycastTarget = false;
    return label;
}

}  // namespace

// The struct's defaults are passed as the fallbacks, so they are defined in one place. The delay's
// bounds are 0 to 3600 seconds, the fill rate's 0 to 1.
InHouseAdsSettings InHouseAdsSettings::FromSettings() {
    InHouseAdsSettings s;
    s.available = Settings::GetBool("adsAvailable", "VELKARI_ADS_AVAILABLE", s.available);
    s.loadDelay = Settings::GetFloat("adsLoadDelay", "VELKARI_ADS_LOAD_DELAY", s.loadDelay, 0, 3600);
    s.fillRate = Settings::GetFloat("adsFillRate", "VELKARI_ADS_FILL_RATE", s.fillRate, 0, 1);
    return s;
}

InHouseAds::InHouseAds(InHouseAdsSettings settings) : settings_(settings) {}

InHouseAds::~InHouseAds() {
    if (auto* go = driver_.get()) {
        // Cut the link first: Destroy may leave the driver alive for the rest of the frame, and an
        // Update would then call into a dead service.
        if (auto* d = go->GetComponent<InHouseAdsDriver>()) d->service = nullptr;
        Destroy(go);
    }
    DestroyOverlay();
    // The back key capture holds a callback into this object, so it must not outlast it. Does
    // nothing when no ad holds the device.
    ReleaseDevice();
}

void InHouseAds::ValidateIntegration() {
    Log::Info(std::string("Ads: in-house ads, available ") + (settings_.available ? "yes" : "no") +
              ", load delay " + std::to_string(settings_.loadDelay) + " s, fill rate " +
              std::to_string(settings_.fillRate));
}

void InHouseAds::Init(const std::string& appKey) {
    if (inited_) return;
    // Returns before inited_ is set, so a later call with a key can still start the service.
    if (appKey.empty()) {
        Log::Error("Ads: no application key is set; no ads will load");
        return;
    }
    // Must come before StartRewardedLoad, which returns at once while this is false.
    inited_ = true;
    // Start-up goes on regardless: loads still run their delay, and Fill then turns each one down.
    if (!settings_.available) Log::Info("Ads: turned off by the adsAvailable setting; no ads will load");
    EnsureDriver();
    StartRewardedLoad();
}

// Also called by Queue, so that a failure reported before Init has a step to raise it. Without an
// engine no driver is made, and queued callbacks wait until something calls Step.
void InHouseAds::EnsureDriver() {
    if (driver_ || !Engine::Current()) return;
    auto* go = CreateObject("InHouseAds");
    go->AddComponent<InHouseAdsDriver>()->service = this;
    DontDestroyOnLoad(go);
    driver_ = go;
}

bool InHouseAds::Fill() {
    if (!settings_.available) return false;
    // A full rate needs no draw, so the random source is not called.
    if (settings_.fillRate >= 1) return true;
    float r = random_ ? random_() : Random::Value();
    // Strictly less, with values in [0, 1): a rate of 0 never fills, and a rate of 0.25 fills on
    // 0.2 but not on 0.25.
    return r < settings_.fillRate;
}

// Safe to call at any time: it does nothing before Init, while a video is waiting or while a load
// is running, so a running timer is never set back.
void InHouseAds::StartRewardedLoad() {
    if (!inited_ || rewardedAvailable_ || rewardedLoad_.running) return;
    rewardedLoad_ = {true, settings_.loadDelay};
}

// Events go through here instead of being raised on the spot, so a caller has returned from its
// call before the answer arrives.
void InHouseAds::Queue(std::function<void()> callback) {
    EnsureDriver();
    pending_.push_back(std::move(callback));
}

void InHouseAds::LoadInterstitial() {
    if (!inited_) {
        Queue([this] { onInterstitialAdLoadFailed.Raise("the service is not initialised"); });
        return;
    }
    // An ad that is already loaded is announced again, so each request made in this state gets an
    // answer.
    if (interstitialReady_) {
        Queue([this] { onInterstitialAdReady.Raise(); });
        return;
    }
    // A request made during a load joins it: the timer is not restarted, and one answer serves
    // both.
    if (!interstitialLoad_.running) interstitialLoad_ = {true, settings_.loadDelay};
}

void InHouseAds::ShowInterstitial(const std::string& placement) {
    // One ad at a time, of either kind. A show refused because another ad is up leaves a ready
    // interstitial ready.
    if (showing_ != Showing::None || !interstitialReady_) {
        Queue([this] { onInterstitialAdShowFailed.Raise("no interstitial is ready"); });
        return;
    }
    // Used up here. Unlike rewarded videos, the next interstitial loads only when LoadInterstitial
    // is called.
    interstitialReady_ = false;
    placement_ = placement;
    OpenOverlay(Showing::Interstitial);
    Queue([this] {
        onInterstitialAdOpened.Raise();
        onInterstitialAdShowSucceeded.Raise();
    });
}

void InHouseAds::ShowRewardedVideo(const std::string& placement) {
    if (showing_ != Showing::None || !rewardedAvailable_) {
        Queue([this] { onRewardedVideoAdShowFailed.Raise("no rewarded video is available"); });
        return;
    }
    rewardedAvailable_ = false;
    // The reward and click events carry this name, so an empty placement gets a default.
    placement_ = placement.empty() ? "DefaultRewardedVideo" : placement;
    OpenOverlay(Showing::Rewarded);
    // Listeners hear that no video is available before they hear that this one opened.
    Queue([this] {
        onRewardedVideoAvailabilityChanged.Raise(false);
        onRewardedVideoAdOpened.Raise();
        onRewardedVideoAdStarted.Raise();
    });
}

void InHouseAds::Step(float seconds) {
    // A pause freezes the loads and the countdown, but callbacks already queued are still raised
    // below.
    if (!paused_) {
        // Returns true once, in the step where the timer runs out. A delay of 1 s with steps of
        // 0.4 s leaves 0.6, then 0.2, then -0.2, so the third step finishes it.
        auto advance = [&](Load& load) {
            if (!load.running) return false;
            load.left -= seconds;
            if (load.left > 0) return false;
            // Cleared before returning, so that StartRewardedLoad can begin another try in the
            // same step.
            load.running = false;
            return true;
        };
        if (advance(rewardedLoad_)) {
            if (Fill()) {
                rewardedAvailable_ = true;
                Queue([this] { onRewardedVideoAvailabilityChanged.Raise(true); });
            } else {
                StartRewardedLoad();  // a service keeps trying by itself
            }
        }
        if (advance(interstitialLoad_)) {
            if (Fill()) {
                interstitialReady_ = true;
                Queue([this] { onInterstitialAdReady.Raise(); });
            } else {
                // A failed interstitial is reported and not retried, while a failed rewarded load
                // raises no event.
                Queue([this] { onInterstitialAdLoadFailed.Raise("no fill"); });
            }
        }
        if (showing_ != Showing::None) {
            elapsed_ += seconds;
            // elapsed_ keeps growing after the countdown ends; the flag keeps the reward from
            // being queued a second time.
            if (showing_ == Showing::Rewarded && !rewardEarned_ && elapsed_ >= kRewardedSeconds) {
                rewardEarned_ = true;
                // The placement is copied, because an earlier callback could close this ad and
                // show another before this one runs.
                Queue([this, placement = placement_] {
                    onRewardedVideoAdEnded.Raise();
                    onRewardedVideoAdRewarded.Raise(placement);
                });
            }
            // Runs after the reward check, so the close button appears in the same step in which
            // the reward is earned.
            UpdateOverlay();
        }
    }
    // Callbacks may queue more; those wait for the next step.
    std::vector<std::function<void()>> due;
    // Swapping also keeps the loop below valid, since Queue appends to pending_ while the loop
    // walks the local list. Events queued earlier in this step are raised now.
    due.swap(pending_);
    for (auto& callback : due) callback();
}

int InHouseAds::secondsLeft() const {
    float total = showing_ == Showing::Rewarded ? kRewardedSeconds : kInterstitialLockSeconds;
    // Rounded up, so 0 appears only once the time is over: 14.2 s into a rewarded video still
    // gives 1.
    return static_cast<int>(std::ceil(std::max(0.f, total - elapsed_)));
}

bool InHouseAds::closable() const {
    // Follows the flag and not the time, so a rewarded video cannot be closed before its reward is
    // queued.
    if (showing_ == Showing::Rewarded) return rewardEarned_;
    if (showing_ == Showing::Interstitial) return elapsed_ >= kInterstitialLockSeconds;
    return false;
}

void InHouseAds::Close() {
    // The back key comes here as well, so pressing it too early has no effect.
    if (!closable()) return;
    Showing was = showing_;
    // Cleared before the closed event is raised, so a listener may show another ad from inside it.
    showing_ = Showing::None;
    DestroyOverlay();
    ReleaseDevice();
    if (was == Showing::Rewarded) {
        Queue([this] { onRewardedVideoAdClosed.Raise(); });
        StartRewardedLoad();
    } else {
        Queue([this] { onInterstitialAdClosed.Raise(); });
    }
}

// Only reports the click; the ad stays up and its countdown goes on.
void InHouseAds::ClickPlay() {
    if (showing_ == Showing::Rewarded)
        Queue([this, placement = placement_] { onRewardedVideoAdClicked.Raise(placement); });
    else if (showing_ == Showing::Interstitial)
        Queue([this] { onInterstitialAdClicked.Raise(); });
}

// ---------------------------------------------------------------- the overlay

void InHouseAds::OpenOverlay(Showing kind) {
    // The state is set and the device is held before the engine check below, so without an engine
    // an ad still counts down and can be closed, just with nothing drawn.
    showing_ = kind;
    elapsed_ = 0;
    rewardEarned_ = false;
    DestroyOverlay();
    HoldDevice();
    if (!Engine::Current()) return;
    AdCreative creative = creativeSource_ ? creativeSource_() : AdCreative{};
    // An empty title replaces the whole creative, including any subtitle the source gave.
    if (creative.title.empty()) creative = {"Piano Velkari 2", "New songs every week"};

    auto* root = CreateObject("InHouseAdOverlay");
    auto* rootRect = RectTransform::Ensure(root);
    rootRect->SetAnchors({0, 0}, {1, 1});
    rootRect->SetSizeDelta({0, 0});
    root->AddComponent<Canvas>()->sortingOrder = kOverlayOrder;
    // Without this a scene change would take the overlay away while showing_ still said that an ad
    // was up.
    DontDestroyOnLoad(root);
    overlay_ = root;

    // The whole screen takes the pointer, so nothing beneath reacts while the ad runs.
    auto* backdrop = CreateObject("Backdrop", root);
    auto* backRect = RectTransform::Ensure(backdrop);
    backRect->SetAnchors({0, 0}, {1, 1});
    backRect->SetSizeDelta({0, 0});
    backdrop->AddComponent<Image>()->color = kBackdrop;

    // Top bar: the "Ad" chip on the left, the countdown (then the close button) on the right.
    auto* chip = Shape(root, "AdChip", ProceduralArt::RoundedRect(136, 72, 24), {0, 1}, {136, 72}, {48 + 68, -48 - 36},
                       Color(kPaper.r, kPaper.g, kPaper.b, 0.18f), true);
    Label(chip->gameObject(), "Text", "Ad", 34, FontStyle::Bold, kPaper, {0.5f, 0.5f}, {136, 72}, {0, 0});

    // Disc, ring and seconds share this parent, so UpdateOverlay hides them with one call.
    auto* countdown = CreateObject("Countdown", root);
    Place(countdown, {1, 1}, {132, 132}, {-48 - 66, -48 - 66});
    countdown_ = countdown;
    Shape(countdown, "Disc", ProceduralArt::Circle(112), {0.5f, 0.5f}, {112, 112}, {0, 0}, kInk);
    auto* ring = Shape(countdown, "Ring", ProceduralArt::Ring(128, 10), {0.5f, 0.5f}, {128, 128}, {0, 0}, kAccentLight);
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->fillOrigin = 2;
    countdownRing_ = ring;
    countdownText_ = Label(countdown, "Seconds", "", 44, FontStyle::Bold, kPaper, {0.5f, 0.5f}, {132, 132}, {0, 0});

    auto* close = CreateObject("CloseButton", root);
    // The same spot as the countdown, which this button replaces: 48 of margin plus half of 132
    // gives an offset of 114 from the corner.
    Place(close, {1, 1}, {132, 132}, {-48 - 66, -48 - 66});
    // Built directly and not with Shape, which turns off raycastTarget; the button needs this
    // image to receive the pointer.
    auto* closeDisc = close->AddComponent<Image>();
    closeDisc->sprite = ProceduralArt::Circle(132);
    closeDisc->color = kInk;
    Shape(close, "Icon", ProceduralArt::Icon(ShapeKind::Close, 56), {0.5f, 0.5f}, {56, 56}, {0, 0}, kPaper);
    auto* closeButton = close->AddComponent<Button>();
    closeButton->targetGraphic = closeDisc;
    closeButton->onClick.Join([this] { Close(); });
    // Hidden until UpdateOverlay finds the ad closable.
    close->SetActive(false);
    closeButton_ = close;

    // The card: the song on the game's paper ground.
    constexpr Vec2 kCard{888, 1240};
    auto* card = Shape(root, "Card", ProceduralArt::RoundedRect(kCard.x, kCard.y, 24), {0.5f, 0.5f}, kCard, {0, 0},
                       kGround, true);
    auto* cardGo = card->gameObject();
    // 96 from the card's top plus half of 520 puts the centre 356 down. The groove and the play
    // mark use the same height.
    Shape(cardGo, "Art", ProceduralArt::Circle(520), {0.5f, 1}, {520, 520}, {0, -96 - 260}, kAccent);
    Shape(cardGo, "Groove", ProceduralArt::Ring(400, 6), {0.5f, 1}, {400, 400}, {0, -96 - 260},
          Color(kPaper.r, kPaper.g, kPaper.b, 0.45f));
    Shape(cardGo, "PlayMark", ProceduralArt::Icon(ShapeKind::Play, 180), {0.5f, 1}, {180, 180}, {14, -96 - 260},
          kPaper);
    Label(cardGo, "Eyebrow", "New in the song list", 34, FontStyle::Normal, kMutedInk, {0.5f, 1}, {792, 56},
          {0, -676});
    auto* title = Label(cardGo, "SongName", creative.title, 72, FontStyle::Bold, kInk, {0.5f, 1}, {792, 180},
                        {0, -800});
    title->lineSpacing = 1.0f;
    // A long name steps down in size rather than losing its last words.
    for (int size : {72, 62, 54, 46}) {
        title->fontSize = size;
        // Measured after the size is set, as the height depends on it. The first size that fits
        // the 180 high box wins; if none does, the last one, 46, stays.
        if (title->preferredHeight() <= 180) break;
    }
    Label(cardGo, "Author", creative.subtitle, 44, FontStyle::Normal, kMutedInk, {0.5f, 1}, {792, 64}, {0, -926});

    auto* play = CreateObject("PlayButton", cardGo);
    Place(play, {0.5f, 0}, {520, 144}, {0, 80 + 72});
    auto* pill = play->AddComponent<Image>();
    pill->sprite = ProceduralArt::RoundedRect(520, 144, 72);
    pill->type = Image::Type::Sliced;
    pill->color = kAccent;
    Shape(play, "Icon", ProceduralArt::Icon(ShapeKind::Play, 60), {0.5f, 0.5f}, {60, 60}, {-82, 0}, kPaper);
    Label(play, "Text", "Play", 56, FontStyle::Bold, kPaper, {0.5f, 0.5f}, {240, 100}, {40, 0});
    auto* playButton = play->AddComponent<Button>();
    playButton->targetGraphic = pill;
    playButton->onClick.Join([this] { ClickPlay(); });

    footerText_ = Label(root, "Footer", "", 44, FontStyle::Normal, kPaper, {0.5f, 0}, {984, 80}, {0, 48 + 100});
    // Fills in the countdown and footer at once instead of leaving them empty until the next step.
    UpdateOverlay();
}

void InHouseAds::UpdateOverlay() {
    if (!overlay_) return;
    bool canClose = closable();
    // Opposite values, so either the countdown or the close button is visible, not both.
    if (countdown_) countdown_->SetActive(!canClose);
    if (closeButton_) closeButton_->SetActive(canClose);
    float total = showing_ == Showing::Rewarded ? kRewardedSeconds : kInterstitialLockSeconds;
    // The total is 15 or 3, so the division is never by zero. A rewarded video at 6 s gives 9 /
    // 15, a ring 0.6 full.
    if (countdownRing_) countdownRing_->SetFillAmount(std::max(0.f, total - elapsed_) / total);
    if (countdownText_) countdownText_->text = std::to_string(secondsLeft());
    if (footerText_) {
        std::string footer;
        if (showing_ == Showing::Rewarded)
            footer = rewardEarned_ ? "Reward earned. Close the ad to go on."
                                   : "Reward in " + std::to_string(secondsLeft()) + " s";
        else if (!canClose)
            footer = "You can close the ad in " + std::to_string(secondsLeft()) + " s";
        // Stays empty for an interstitial that can be closed.
        footerText_->text = footer;
    }
}

void InHouseAds::DestroyOverlay() {
    if (auto* go = overlay_.get()) Destroy(go);
    // Reset at once, since the object itself may live until the end of the frame; UpdateOverlay
    // then sees that there is no overlay.
    overlay_.reset();
}

void InHouseAds::HoldDevice() {
    // The capture token doubles as the held flag, so pausing and resuming the sound stay paired.
    if (backCapture_) return;
    backCapture_ = Input::CaptureBackKey([this] { Close(); });
    AudioSystem::SetOutputPaused(true);
}

void InHouseAds::ReleaseDevice() {
    if (!backCapture_) return;
    Input::ReleaseBackKey(backCapture_);
    // Marks the device as free, so the destructor's call after an ordinary Close changes nothing.
    backCapture_ = 0;
    AudioSystem::SetOutputPaused(false);
}

// ---------------------------------------------------------------- the process's service

namespace {
// Never destroyed: at exit an ad still up would hand the back key and the
// sound back to input and audio state that static destruction has already
// taken down.
std::unique_ptr<AdsMediationService>& DefaultSlot() {
    static auto* service = new std::unique_ptr<AdsMediationService>;
    return *service;
}
}  // namespace

// Creates the in-house service on first use, which is when its settings are read. The reference is
// good until SetDefault replaces the service.
AdsMediationService& AdsMediationService::Default() {
    auto& slot = DefaultSlot();
    if (!slot) slot = std::make_unique<InHouseAds>();
    return *slot;
}

// The previous service is destroyed here, so references to it end and its life() expires. After a
// null, the next Default call builds the new service.
void AdsMediationService::SetDefault(std::unique_ptr<AdsMediationService> service) {
    DefaultSlot() = std::move(service);
}

}  // namespace vk
