/*
 * Drives the in-house ad service through loading, showing, the countdown and closing, and checks
 * its callbacks, its overlay and its hold on the back key and the sound. Time passes only through
 * engine frames, counted at 60 a second, so waits are exact and take no real seconds. A Recorder
 * joins the service's events before Init, and each Take returns what was raised since the previous
 * one. The last two tests draw the overlay off screen and look for colours in the picture.
 */
#include "platform/services/ads_inhouse.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/data/files.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/text.hpp"
#include "platform/input/input.hpp"
#include "support/screenshot.hpp"
#include "support/test_support.hpp"

namespace {

// Every callback the service raises, in order.
struct Recorder {
    std::vector<std::string> calls;
    // The handlers hold this, so a Recorder must stay where it was built: a copy or a moved one
    // would not receive the calls.
    explicit Recorder(vk::AdsMediationService& s) {
        s.onRewardedVideoAdOpened.Join([this] { calls.push_back("rewarded opened"); });
        s.onRewardedVideoAdClosed.Join([this] { calls.push_back("rewarded closed"); });
        s.onRewardedVideoAvailabilityChanged.Join(
            [this](bool a) { calls.push_back(a ? "available" : "unavailable"); });
        s.onRewardedVideoAdStarted.Join([this] { calls.push_back("rewarded started"); });
        s.onRewardedVideoAdEnded.Join([this] { calls.push_back("rewarded ended"); });
        // The placement name is part of the entry, while the failure handlers below drop their
        // message, so tests do not depend on its wording.
        s.onRewardedVideoAdRewarded.Join([this](const std::string& p) { calls.push_back("rewarded " + p); });
        s.onRewardedVideoAdShowFailed.Join([this](const std::string&) { calls.push_back("rewarded show failed"); });
        s.onRewardedVideoAdClicked.Join([this](const std::string&) { calls.push_back("rewarded clicked"); });
        s.onInterstitialAdReady.Join([this] { calls.push_back("interstitial ready"); });
        s.onInterstitialAdLoadFailed.Join([this](const std::string&) { calls.push_back("interstitial failed"); });
        s.onInterstitialAdShowSucceeded.Join([this] { calls.push_back("interstitial shown"); });
        s.onInterstitialAdShowFailed.Join(
            [this](const std::string&) { calls.push_back("interstitial show failed"); });
        s.onInterstitialAdOpened.Join([this] { calls.push_back("interstitial opened"); });
        s.onInterstitialAdClosed.Join([this] { calls.push_back("interstitial closed"); });
    }
    std::vector<std::string> Take() {
        auto out = std::move(calls);
        // A moved-from vector has no promised contents; clearing it makes sure the next Take
        // starts empty.
        calls.clear();
        return out;
    }
};

using Calls = std::vector<std::string>;

class InHouseAdsTest : public vktest::EngineTest {
  protected:
    // The cast cuts off, so the added half rounds to the nearest frame: 0.15 s is 9 frames even if
    // the product comes out slightly below 9.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
};

TEST_F(InHouseAdsTest, LoadsFollowTheSettings) {
    struct Case {
        const char* what;
        vk::InHouseAdsSettings settings;
        // A draw below the fill setting fills the ad: at 0.5, 0.7 misses and 0.2 hits. With a
        // delay of 1 s the miss comes at 1 s and the hit at 2 s, hence the bounds 1.9 and 2.05.
        std::deque<float> draws;  // the fill draws, in order
        double notYet, by;        // not available at notYet seconds, available by (0: never)
    };
    const Case cases[] = {
        {"default", {true, 1, 1}, {}, 0.9, 1.05},
        {"slow", {true, 4, 1}, {}, 3.9, 4.05},
        {"turned off", {false, 1, 1}, {}, 10, 0},
        {"no fill", {true, 1, 0}, {}, 10, 0},
        {"half fill: the first draw misses, the service tries again", {true, 1, 0.5f}, {0.7f, 0.2f}, 1.9, 2.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vk::InHouseAds ads(c.settings);
        std::deque<float> draws = c.draws;
        ads.SetRandom([&] {
            // Once the list is used up every draw is 0.99, which still fills at a setting of 1 and
            // misses at 0.
            float v = draws.empty() ? 0.99f : draws.front();
            if (!draws.empty()) draws.pop_front();
            return v;
        });
        Recorder rec(ads);
        ads.Init("key");
        Seconds(c.notYet);
        EXPECT_FALSE(ads.IsRewardedVideoAvailable());
        if (c.by > 0) {
            // Only the remainder is waited, so by counts from Init: 0.9 s and then 0.15 s make
            // 1.05 s.
            Seconds(c.by - c.notYet);
            EXPECT_TRUE(ads.IsRewardedVideoAvailable());
            EXPECT_EQ(rec.Take(), Calls{"available"});
        } else {
            // A video that never became available raises no availability callback at all, not even
            // "unavailable".
            EXPECT_TRUE(rec.Take().empty());
        }
    }
}

TEST_F(InHouseAdsTest, WithoutAKeyNothingLoadsAndShowsFail) {
    // No delay and certain fill, so the missing key is the one thing that can stop a load.
    vk::InHouseAds ads({true, 0, 1});
    Recorder rec(ads);
    ads.Init("");
    EXPECT_TRUE(log.Contains("no application key"));
    ads.LoadInterstitial();
    ads.ShowRewardedVideo("");
    Seconds(2);
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());
    EXPECT_EQ(rec.Take(), (Calls{"interstitial failed", "rewarded show failed"}));
    EXPECT_EQ(ads.overlay(), nullptr);
}

TEST_F(InHouseAdsTest, ARewardedVideoEarnsItsRewardWhenTheCountdownEnds) {
    vk::InHouseAds ads({true, 1, 1});
    Recorder rec(ads);
    ads.Init("key");
    Seconds(1.1);
    // Drops the "available" from loading, so the next check sees the show alone.
    rec.Take();
    ads.ShowRewardedVideo("");
    ASSERT_NE(ads.overlay(), nullptr);
    EXPECT_EQ(ads.overlay()->GetComponent<vk::Canvas>()->sortingOrder, vk::InHouseAds::kOverlayOrder);
    Frame();
    // "unavailable" comes first because showing uses up the loaded video.
    EXPECT_EQ(rec.Take(), (Calls{"unavailable", "rewarded opened", "rewarded started"}));
    EXPECT_FALSE(ads.IsRewardedVideoAvailable());

    // The refusal concerns the second request alone; the running ad and its countdown go on.
    ads.ShowRewardedVideo("");  // one at a time
    Frame();
    EXPECT_EQ(rec.Take(), Calls{"rewarded show failed"});

    // With the two single frames above, about 14.53 s have run. The part of a second still left is
    // reported as 1, so the display does not reach 0 before the ad may be closed.
    Seconds(14.5);
    EXPECT_EQ(ads.secondsLeft(), 1);
    EXPECT_FALSE(ads.closable());
    ads.Close();  // no close button yet
    EXPECT_NE(ads.overlay(), nullptr);
    EXPECT_TRUE(rec.Take().empty());
    // Pausing the application holds the countdown.
    ads.OnApplicationPause(true);
    // Longer than what is left of the countdown, so the ad would become closable here if the pause
    // did not hold it.
    Seconds(5);
    EXPECT_FALSE(ads.closable());
    ads.OnApplicationPause(false);
    // Counting goes on from 14.53 s and passes the end at about 15.13 s.
    Seconds(0.6);
    EXPECT_TRUE(ads.closable());
    // The reward is earned when the countdown ends, before the player closes the ad. The empty
    // placement given to ShowRewardedVideo is reported under a default name.
    EXPECT_EQ(rec.Take(), (Calls{"rewarded ended", "rewarded DefaultRewardedVideo"}));
    EXPECT_TRUE(ads.overlay()->FindChild("CloseButton")->activeSelf());
    EXPECT_FALSE(ads.overlay()->FindChild("Countdown")->activeSelf());

    // Raises the buttons' own click events, so the wiring is tested without depending on where the
    // buttons lie on the screen.
    ads.overlay()->FindChild("Card/PlayButton")->GetComponent<vk::Button>()->onClick.Raise();
    ads.overlay()->FindChild("CloseButton")->GetComponent<vk::Button>()->onClick.Raise();
    Frame();
    EXPECT_EQ(ads.overlay(), nullptr);
    EXPECT_EQ(rec.Take(), (Calls{"rewarded clicked", "rewarded closed"}));
    // The next video loads by itself.
    Seconds(1.1);
    EXPECT_EQ(rec.Take(), Calls{"available"});
}

TEST_F(InHouseAdsTest, AnInterstitialCanBeClosedAfterThreeSeconds) {
    vk::InHouseAds ads({true, 2, 1});
    Recorder rec(ads);
    ads.Init("key");
    // Init alone loads only the rewarded video; an interstitial has to be asked for with
    // LoadInterstitial, so this show fails.
    ads.ShowInterstitial("");
    Frame();
    EXPECT_EQ(rec.Take(), Calls{"interstitial show failed"});
    ads.LoadInterstitial();
    ads.LoadInterstitial();  // one load at a time
    Seconds(2.1);
    EXPECT_TRUE(ads.IsInterstitialReady());
    // A single "interstitial ready" despite two requests. The rewarded load began with Init, a
    // frame earlier, so "available" comes before it.
    EXPECT_EQ(rec.Take(), (Calls{"available", "interstitial ready"}));

    ads.ShowInterstitial("");
    Frame();
    EXPECT_EQ(rec.Take(), (Calls{"interstitial opened", "interstitial shown"}));
    EXPECT_FALSE(ads.IsInterstitialReady());
    // With the frame above this is about 2.82 s, so the first Close is ignored; 0.3 s more makes
    // about 3.12 s and the second one works.
    Seconds(2.8);
    ads.Close();
    EXPECT_NE(ads.overlay(), nullptr);
    Seconds(0.3);
    ads.Close();
    Frame();
    EXPECT_EQ(ads.overlay(), nullptr);
    EXPECT_EQ(rec.Take(), Calls{"interstitial closed"});
}

// Like a phone's ad, the overlay holds the device: the back key is the ad's
// (it closes it only once it may be closed) and the game's sound is paused.
TEST_F(InHouseAdsTest, WhileAnAdShowsTheBackKeyIsItsAndTheGamesSoundIsPaused) {
    vk::Input::Install(engine);
    vk::AudioSystem::Stop();
    // The test pulls the sound itself through Mix, so what is heard depends on the calls below and
    // not on a device.
    vk::AudioSystem::StartNull();
    auto* music = vk::CreateObject("MenuMusic")->AddComponent<vk::AudioSource>();
    // A constant 0.5, looped, is loud at every position, so silence in the mix can only come from
    // the pause.
    std::vector<float> tone(4800, 0.5f);
    music->SetClip(vk::AudioClip::FromPcm(std::move(tone), 1, vk::kMixRate));
    music->SetLoop(true);
    music->Play();
    std::vector<float> out(2 * 480);
    auto heard = [&] {
        // Cleared before mixing, so samples of an earlier call cannot be taken for sound. The
        // buffer holds 480 frames of two channels.
        std::fill(out.begin(), out.end(), 0.0f);
        vk::AudioSystem::Mix(out.data(), 480);
        return *std::max_element(out.begin(), out.end()) > 0.1f;
    };
    int gameBacks = 0;
    // The token is kept because the handler refers to the local counter and has to be taken off
    // before the test returns.
    auto token = vk::Input::OnBackKey().Join([&] { ++gameBacks; });
    auto back = [&] {
        // An injected key is handled in the next frame, so each press brings one frame of ad time
        // with it.
        vk::Input::InjectBackKey();
        Frame();
    };

    struct Case {
        const char* kind;
        double lockSeconds;
        std::string closed;
    } cases[] = {{"rewarded", vk::InHouseAds::kRewardedSeconds, "rewarded closed"},
                 {"interstitial", vk::InHouseAds::kInterstitialLockSeconds, "interstitial closed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        vk::InHouseAds ads({true, 0.5f, 1});
        Recorder rec(ads);
        ads.Init("key");
        ads.LoadInterstitial();
        // Past the 0.5 s delay, so both kinds of ad are loaded whichever one this pass shows.
        Seconds(0.6);
        EXPECT_TRUE(heard());
        if (std::string(c.kind) == "rewarded")
            ads.ShowRewardedVideo("");
        else
            ads.ShowInterstitial("");
        Frame();
        rec.Take();
        EXPECT_FALSE(heard()) << "the menu music is not heard under the ad";
        // Read after the ad has paused the output. The heard() call further down mixes again, and
        // the position must still be exactly the same.
        float at = music->time();
        back();
        EXPECT_NE(ads.overlay(), nullptr) << "the back key does not cut the countdown short";
        // With the single frames around it, the second press comes about 0.45 s before the lock
        // ends; the 0.6 s below then carries the ad past it.
        Seconds(c.lockSeconds - 0.5);
        back();
        EXPECT_NE(ads.overlay(), nullptr);
        EXPECT_FALSE(heard());
        EXPECT_EQ(music->time(), at) << "the music waits where it was";
        Seconds(0.6);
        back();
        Frame();
        EXPECT_EQ(ads.overlay(), nullptr) << "once it may be closed, back closes it";
        auto calls = rec.Take();
        // Searched for instead of compared as a whole, since a rewarded video also raises its end
        // and reward callbacks in this stretch.
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.closed), calls.end());
        EXPECT_EQ(gameBacks, 0) << "no back key reached the game while the ad was up";
        EXPECT_TRUE(heard()) << "the music plays on";
        back();
        EXPECT_EQ(gameBacks, 1) << "after the ad the game has its back key again";
        // Starts the next kind from zero; the handler stays joined across both passes.
        gameBacks = 0;
    }
    // A service destroyed with its ad up gives the device back.
    {
        // The block ends with the ad still up and Close never called, so the destructor has to
        // release the sound and the back key.
        vk::InHouseAds ads({true, 0.5f, 1});
        ads.Init("key");
        Seconds(0.6);
        ads.ShowRewardedVideo("");
        EXPECT_TRUE(vk::AudioSystem::outputPaused());
    }
    EXPECT_FALSE(vk::AudioSystem::outputPaused());
    back();
    EXPECT_EQ(gameBacks, 1);
    vk::Input::OnBackKey().Leave(token);
    vk::AudioSystem::Stop();
}

// What the player sees while a rewarded video runs: the song's card, the Play pill, the countdown.
TEST_F(InHouseAdsTest, RendersTheRewardedOverlay) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    // The canvas gets the size of the render target, so the positions below are pixels of the
    // saved picture.
    vk::Canvas::SetScreenSize({540, 960});
    auto renderer = vk::Renderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
    renderer->clearColor = vk::Color::Hex(0xF9F6EF);
    vk::GuiLayer gui(*renderer);

    vk::InHouseAds ads({true, 0, 1});
    ads.SetCreativeSource([] { return vk::AdCreative{"Moonlit Harbour", "Velkari Ensemble"}; });
    ads.Init("key");
    // With no load delay two frames are enough for the video to be ready.
    Frames(2);
    ads.ShowRewardedVideo("");
    Seconds(5);
    renderer->RenderFrame();
    vktest::Shot shot(*renderer, "ad_overlay_rewarded.png");
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(shot.At(20, 480, 0x0D0E11, 16));                    // the backdrop covers the screen
    EXPECT_TRUE(shot.At(60, 470, 0xF9F6EF));                        // the card's paper
    // Count takes two corners of a box, a colour and, where given, a tolerance. The minimums stay
    // well below the box's area, because marks and blended edges take part of it: this box has 220
    // * 210 = 46200 pixels.
    EXPECT_GT(shot.Count(160, 245, 380, 455, 0x3F8BF4), 20000);     // the song's disc
    EXPECT_GT(shot.Count(150, 688, 390, 740, 0x3F8BF4), 8000);      // the Play pill
    EXPECT_GT(shot.Count(150, 688, 390, 740, 0xE7E7E8, 24), 150);   // its icon and label
    EXPECT_GT(shot.Count(60, 525, 480, 615, 0x25282E, 30), 300);    // the song's name
    EXPECT_GT(shot.Count(440, 14, 530, 100, 0x6ECAF1, 24), 100);    // the countdown ring
    EXPECT_GT(shot.Count(440, 14, 530, 100, 0xE7E7E8, 24), 30);     // its seconds
    EXPECT_GT(shot.Count(40, 866, 500, 906, 0xE7E7E8, 24), 100);    // "Reward in 10 s"
    // 5 s into a 15 s countdown leaves 10, which ties the label to the time that has run.
    EXPECT_EQ(ads.overlay()->FindChild("Countdown/Seconds")->GetComponent<vk::Text>()->text, "10");

    // 15.1 s in all, just past the end of the countdown.
    Seconds(10.1);
    renderer->RenderFrame();
    vktest::Shot closable(*renderer, "ad_overlay_rewarded_closable.png");
    ASSERT_TRUE(closable.ok());
    EXPECT_GT(closable.Count(440, 14, 530, 100, 0x25282E, 16), 1500);  // the close button's disc
    EXPECT_GT(closable.Count(440, 14, 530, 100, 0xE7E7E8, 24), 100);   // its cross
    EXPECT_EQ(closable.Count(440, 14, 530, 100, 0x6ECAF1, 24), 0);     // the countdown is gone
}

// The same card at a small and at the reference window: nothing cut off, the same layout scaled.
TEST_F(InHouseAdsTest, TheOverlayScalesWithTheWindow) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    for (auto [w, h] : {std::pair{360, 640}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // Set before the overlay is built, and to the same size as the renderer, or the layout and
        // the picture would not match.
        vk::Canvas::SetScreenSize({float(w), float(h)});
        auto renderer = vk::Renderer::CreateOffscreen(w, h);
        ASSERT_NE(renderer, nullptr);
        vk::GuiLayer gui(*renderer);
        vk::InHouseAds ads({true, 0, 1});
        ads.SetCreativeSource([] { return vk::AdCreative{"A Song With Rather A Long Name", "Velkari Ensemble"}; });
        ads.Init("key");
        Frames(2);
        ads.ShowRewardedVideo("");
        Seconds(1);
        renderer->RenderFrame();
        // The size is in the name, so the two pictures do not overwrite each other.
        vktest::Shot shot(*renderer, "ad_overlay_rewarded_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        ASSERT_TRUE(shot.ok());
        // Positions below are given for a window 1080 wide. At 360 the factor is a third, so
        // X(120) is column 40. Both windows have the same proportions, so X serves for heights
        // too.
        float k = w / 1080.0f;
        auto X = [&](float x) { return static_cast<int>(x * k); };
        EXPECT_TRUE(shot.At(X(40), h / 2, 0x16171B, 12));
        EXPECT_TRUE(shot.At(X(120), h / 2, 0xF9F6EF));
        EXPECT_TRUE(shot.At(w / 2 - X(230), X(700), 0x3F8BF4));  // the disc, left of its play mark
        EXPECT_TRUE(shot.At(w / 2 - X(200), h / 2 + X(430), 0x3F8BF4));  // the Play pill
        // The long name wraps inside the card: ink in the title box, none in the margins beside the card.
        EXPECT_GT(shot.Count(X(96), X(1050), X(984), X(1230), 0x25282E, 30), X(600));
        // The strip left of the card, at the height of the title: a single pixel of ink here means
        // the name runs out of the card.
        EXPECT_EQ(shot.Count(0, X(1050), X(90), X(1230), 0x25282E, 12), 0);
        auto* title = ads.overlay()->FindChild("Card/SongName")->GetComponent<vk::Text>();
        // The long name is fitted by shrinking its font as well as by wrapping. The limits are not
        // scaled by k, since text sizes are in layout units and hold for both windows.
        EXPECT_LT(title->fontSize, 72);
        EXPECT_LE(title->preferredHeight(), 180);  // every word shows
    }
}

}  // namespace
