// The continue offer after a miss, on the manual clock with the scriptable
// ads service: the countdown, paying, watching, declining, the limits, and
// a board that takes no tap while the offer is undecided.
#include "end_fixture.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "play/tile_free_revive.hpp"

namespace {
using endtest::EndTest;

class ContinueTest : public EndTest {
  protected:
    // Without a free revive a miss leads straight to the offer. The test of the revive sets the
    // count back to 1 itself.
    ContinueTest() { profile->user_data->total_free_revive = 0; }
    bool Shown() const { return offer->panelShown(); }
    bool SkipShown() const { return offer->skipBtn->activeSelf(); }
    bool DiamondShown() const { return offer->diamondGroup->activeSelf(); }
    std::string Countdown() const { return offer->textCountdown->text; }
    float Fill() const { return offer->imageFill->fillAmount(); }
    // A miss raised as the board raises it, then the panel's delay.
    void Offer() {
        GamePlayCtrl::OnGameMissTile.Raise();
        // Just past the one-second delay before the panel opens.
        Wait(1.05f);
    }
};

TEST_F(ContinueTest, AMissOpensTheOfferAfterASecondAndItsCountdownStopsAtZero) {
    Play();
    MissATile();
    EXPECT_TRUE(ctrl->inputBlocked);
    // 0.9 s and then 1.05 s in total stand on either side of the one-second delay.
    Wait(0.9f);
    EXPECT_FALSE(Shown());
    Wait(0.15f);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Countdown(), "5");
    EXPECT_FALSE(SkipShown());
    struct Step {
        float after;  // seconds since the panel opened
        const char* text;
        bool skip;
    };
    float at = 0;
    for (Step s : {Step{0.5f, "5", false}, Step{1.1f, "4", false}, Step{2.4f, "3", false}, Step{2.6f, "3", true},
                   Step{4.9f, "1", true}, Step{6.0f, "0", true}, Step{9.0f, "0", true}}) {
        SCOPED_TRACE(s.after);
        // The steps give times since the opening, so only the difference is waited: from 1.1 to
        // 2.4 it is 1.3 s. The text is the time left rounded up: after 2.4 s about 2.6 s remain,
        // shown as "3". Skip appears between 2.4 and 2.6 s.
        Wait(s.after - at);
        at = s.after;
        EXPECT_EQ(Countdown(), s.text);
        EXPECT_EQ(SkipShown(), s.skip);
    }
    // Run out, the panel waits for the player's choice.
    EXPECT_FLOAT_EQ(Fill(), 0);
    EXPECT_EQ(offer->timeLeft, 0);
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(offer->isFinishing);
    EXPECT_FALSE(Finishing());
}

TEST_F(ContinueTest, DiamondsPayTwiceTheOfferNumberWhileTheBalanceAllows) {
    struct Case {
        int balance;
        bool offered;
        int after;
    };
    // The first offer costs 2 x 1 = 2: a balance of 10 leaves 8, exactly 2 is enough and leaves 0,
    // and 1 hides the diamond button.
    for (Case c : {Case{10, true, 8}, Case{2, true, 0}, Case{1, false, 1}}) {
        SCOPED_TRACE(c.balance);
        LoadBoard();
        // LoadBoard makes a new board, so the offer has to be looked up again before it is used.
        offer = Find<GUIContinue>();
        profile->user_data->diamond = c.balance;
        Play();
        MissATile();
        Wait(1.05f);
        ASSERT_TRUE(Shown());
        EXPECT_EQ(DiamondShown(), c.offered);
        // Too few diamonds: the ad is still there.
        EXPECT_TRUE(offer->canvasContinue->FindChild("Card")->FindChild("AdButton")->activeSelf());
        // The offer is left open here; the next case loads a new board anyway.
        if (!c.offered) continue;
        EXPECT_EQ(offer->textDiamond->text, "-2");
        offer->ContinueWithDiamond();
        EXPECT_EQ(profile->user_data->diamond, c.after);
        EXPECT_FALSE(Shown());
        EXPECT_FALSE(ctrl->inputBlocked);
        EXPECT_EQ(Param(Last("continue"), "type"), "diamond");
        Resume();
    }
}

TEST_F(ContinueTest, FiveDiamondsPayTheFirstOfferAndNotTheSecond) {
    profile->user_data->diamond = 5;
    Play();
    MissATile();
    Wait(1.05f);
    offer->ContinueWithDiamond();
    // The first offer takes 2 of the 5. The second costs 2 x 2 = 4, more than the 3 left, so its
    // diamond button stays hidden.
    EXPECT_EQ(profile->user_data->diamond, 3);
    Resume();
    MissATile();
    Wait(1.05f);
    ASSERT_TRUE(Shown());
    EXPECT_FALSE(DiamondShown());
    // Counts continues taken, not offers shown: the second offer is open but unpaid.
    EXPECT_EQ(hub->sessionData.continueCount, 1);
    const EventData* click = Last("continue_click");
    ASSERT_NE(click, nullptr);
    std::vector<std::string> keys;
    // The parameters are one flat list of key, value, key, value, so every second entry is a key.
    for (std::size_t i = 0; i < click->parameters.size(); i += 2) keys.push_back(click->parameters[i].ToText());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "continue_count", "type", "score", "star", "time"}));
    EXPECT_EQ(Param(click, "id"), "7");
    EXPECT_EQ(Param(click, "name"), "Minuet");
}

// (maximum, misses that open an offer before one ends the play)
class ContinueLimit : public ContinueTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ContinueLimit, TheMissPastTheLimitEndsThePlayASecondLater) {
    // {5, 5} takes five offers and ends at the sixth miss, {0, 0} ends at the first, and {-1, 8}
    // has no limit, with eight offers taken as a sample.
    auto [max, offers] = GetParam();
    Play(GameMode::Normal, false);  // the board stands still: these misses are the only ones
    offer->maxContinueCount = max;
    // Offer k costs 2k, so the eight offers of the unlimited case cost 2 + 4 + ... + 16 = 72,
    // which the fixture's 100 diamonds cover.
    for (int k = 1; k <= offers; ++k) {
        Offer();
        ASSERT_TRUE(Shown());
        EXPECT_EQ(offer->textDiamond->text, std::string(1, '-').append(std::to_string(2 * k)));
        offer->ContinueWithDiamond();
    }
    if (max == -1) {
        EXPECT_FALSE(offer->isFinishing);
        return;
    }
    GamePlayCtrl::OnGameMissTile.Raise();
    // The miss past the limit does not raise the count.
    EXPECT_EQ(hub->sessionData.continueCount, max);
    Wait(0.95f);
    EXPECT_FALSE(Finishing());
    EXPECT_FALSE(Shown());
    // Six frames add 0.1 s to the 0.95 s, so the end must fall around one second after the miss.
    Frames(6);
    EXPECT_TRUE(Finishing());
}

INSTANTIATE_TEST_SUITE_P(Limits, ContinueLimit,
                         ::testing::Values(std::pair{5, 5}, std::pair{0, 0}, std::pair{-1, 8}));

TEST_F(ContinueTest, AChallengePlayEndsAtItsFirstMissAtOnce) {
    Play(GameMode::Challenge);
    MissATile();
    // No wait before this check: unlike a miss past the limit, a challenge ends without the
    // second's delay.
    EXPECT_TRUE(Finishing());
    EXPECT_TRUE(offer->isFinishing);
    Wait(1.1f);
    EXPECT_FALSE(Shown());
}

TEST_F(ContinueTest, RewardedAdOutcomes) {
    Play();
    MissATile();
    Wait(1.05f);
    // Not available: the facade's notice, and the countdown goes on.
    offer->ShowAdForContinue();
    EXPECT_TRUE(log.Contains("Show ads for Continue"));
    EXPECT_TRUE(offer->isCounting);
    EXPECT_TRUE(Shown());
    // A failed show resumes it too.
    fakeAds.rewardedAvailable = true;
    offer->ShowAdForContinue();
    // One entry only: the earlier request, made while no ad was available, did not reach the
    // service.
    ASSERT_EQ(fakeAds.rewardedShows.size(), 1u);
    EXPECT_FALSE(offer->isCounting);
    // The countdown stands still while the ad is up, so watching it costs none of the time left.
    float held = offer->timeLeft;
    Wait(0.5f);
    EXPECT_EQ(offer->timeLeft, held);
    fakeAds.onRewardedVideoAdShowFailed.Raise("no fill");
    EXPECT_TRUE(offer->isCounting);
    // Another requester's success is not this offer's.
    ads->OnAdsEvent.Raise(ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS, std::make_shared<AdsData>("AdRewardClick", ""));
    EXPECT_TRUE(Shown());
    // A watched ad continues once, however often its success is reported.
    offer->ShowAdForContinue();
    fakeAds.PlayRewardedToTheEnd();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(offer->isCounting);
    EXPECT_FALSE(ctrl->inputBlocked);
    EXPECT_EQ(Param(Last("continue"), "type"), "ads");
    // This success carries the offer's own request name, unlike AdRewardClick above, so it can be
    // ignored only because the continue has already been taken.
    ads->OnAdsEvent.Raise(ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS,
                          std::make_shared<AdsData>(GUIContinue::SHOW_AD_FOR_CONTINUE, "continue"));
    EXPECT_EQ(Events("continue"), 1);
    Resume();
}

TEST_F(ContinueTest, SkipOrBackgroundTapsToZeroEndThePlay) {
    Play();
    MissATile();
    Wait(1.05f);
    // The five seconds survive four taps and the fifth uses up the rest. Reaching zero by tapping
    // ends the play, whereas a countdown that runs out by itself leaves the panel waiting.
    for (int tap = 1; tap <= 4; ++tap) {
        offer->OnBackgroundClick();
        EXPECT_FALSE(Finishing()) << tap;
    }
    EXPECT_EQ(Events("continue_bg_click"), 4);
    offer->OnBackgroundClick();
    EXPECT_TRUE(Finishing());
    // Once the play is finishing, further clicks are neither acted on nor logged: skip_click stays
    // at 0 and continue_bg_click at 5.
    offer->SkipBtnClicked();
    offer->OnBackgroundClick();
    EXPECT_EQ(Events("skip_click"), 0);
    EXPECT_EQ(Events("continue_bg_click"), 5);

    LoadBoard();
    offer = Find<GUIContinue>();
    transition->changingTo();
    Play();
    MissATile();
    Wait(3.0f);
    offer->SkipBtnClicked();
    EXPECT_EQ(Param(Last("skip_click"), "time"), "0");
    EXPECT_TRUE(offer->isFinishing);
}

TEST_F(ContinueTest, NoTapResumesThePlayWhileTheOfferIsUndecided) {
    Play();
    MissATile();
    // The board being Ready again is what makes this test count: from here a tap on the missed
    // tile could otherwise resume the play.
    ASSERT_TRUE(RunUntil([&] { return ctrl->gameState == GameState::Ready; }, 40));
    // The camera has settled and the panel is not open yet: the missed tile is right there.
    EXPECT_FALSE(Shown());
    Press(ctrl->GetFirstUntappedTile());
    EXPECT_EQ(ctrl->gameState, GameState::Ready);
    Wait(0.5f);
    ASSERT_TRUE(Shown());
    // The same tap with the panel open; the board has to refuse it in both phases, until the
    // continue is paid.
    Press(ctrl->GetFirstUntappedTile());
    EXPECT_EQ(ctrl->gameState, GameState::Ready);
    offer->ContinueWithDiamond();
    Resume();
}

TEST_F(ContinueTest, OnceFinishingThePanelsButtonsChargeAndAskNothing) {
    // With an ad available, a request that got past the finishing check would show up in
    // rewardedShows.
    fakeAds.rewardedAvailable = true;
    Play();
    MissATile();
    Wait(1.05f);
    offer->SkipBtnClicked();
    // The handlers are called directly, so a hidden panel alone does not protect the balance; they
    // have to check for themselves that the play is finishing.
    offer->ContinueWithDiamond();
    offer->ShowAdForContinue();
    EXPECT_EQ(profile->user_data->diamond, 100);
    EXPECT_TRUE(fakeAds.rewardedShows.empty());
    EXPECT_EQ(Events("continue_click"), 0);
}

TEST_F(ContinueTest, AFreeReviveGoesFirstOnlyWhenTheBoardCanShowIt) {
    vk::Preferences::Instance().SetInt(GameConstant::SONG_START_COUNT, 5);
    profile->user_data->total_free_revive = 1;
    Play();
    // Confirms that the two values set above are enough; otherwise the miss would take the
    // ordinary path to the offer.
    ASSERT_TRUE(hub->CanUseFreeRevive());
    MissATile();
    EXPECT_FALSE(ctrl->inputBlocked);  // the revive tap must get through
    Wait(1.5f);
    EXPECT_FALSE(Shown());
    // 1.5 + 4 = 5.5 s after the miss. A further one-second delay after the overlay's 5 s would put
    // the panel at 6 s, so its being open here shows there is none.
    Wait(4.0f);  // the overlay's 5 s run out: the offer opens at once
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(ctrl->inputBlocked);
    offer->ContinueWithDiamond();
    Resume();

    // Without an overlay on the board the offer does not wait for one.
    ctrl->tileFreeRevive = nullptr;
    // With no overlay to wait for, the usual one-second delay applies again.
    MissATile();
    Wait(1.05f);
    EXPECT_TRUE(Shown());
}

TEST_F(ContinueTest, ItsDelayedCallsDieWithIt) {
    Play();
    MissATile();
    vk::GameObject* go = offer->gameObject();
    vk::Destroy(go);
    // Longer than the one-second delay, so a call that outlived the destroyed object would have
    // run by now.
    Wait(1.5f);
    EXPECT_FALSE(Finishing());

    LoadBoard();
    offer = Find<GUIContinue>();
    // The same for the delayed finish, started directly without a miss and then cut off by
    // destroying its owner.
    offer->FinishGameWithDelay();
    vk::Destroy(offer->gameObject());
    Wait(1.5f);
    EXPECT_FALSE(Finishing());
}

TEST(ContinueFormat, TimeHasAtMostTwoDecimals) {
    const std::pair<float, const char*> cases[] = {{0, "0"}, {2.5f, "2.5"}, {3.456f, "3.46"}, {1.1f, "1.1"},
                                                   {4.999f, "5"}, {5, "5"}};
    for (auto [t, text] : cases) EXPECT_EQ(GUIContinue::FormatTime(t), text) << t;
}

}  // namespace
