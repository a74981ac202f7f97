/*
 * Presents the play held in the hub's session record and settles its rewards. Enabling the screen
 * joins the ad events, may ask for an interstitial, then calls UpdateState, which adds the tap
 * bonus, fills the labels and hands over the rewards. The record's rewardsMoved flag separates a
 * first showing from a repeat. The diamond button sends its amount along with the ad request, and
 * the ad event brings that amount back to be granted.
 */
#include "ui/result_screen.hpp"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>

#include "core/game_services.hpp"
#include "core/remote_config.hpp"
#include "core/screen_transition.hpp"
#include "core/user_data_helper.hpp"
#include "platform/data/preferences.hpp"
#include "platform/engine/log.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/gui/text.hpp"
#include "play/sound_fx.hpp"
#include "services/analytic_helper.hpp"
#include "services/api_client.hpp"
#include "ui/star_crown_layout.hpp"
#include "visualstate/visual_state.hpp"

namespace {
GameServices* Hub() { return GameServices::instance.get(); }
UserDataModel* Profile() {
    auto* helper = UserDataHelper::instance.get();
    return helper ? helper->user_data.get() : nullptr;
}
// The longest 32-bit value needs 12 characters with the plus sign and a terminator, which fits the
// 16 bytes.
std::string Plus(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "+%d", n);
    return text;
}
}  // namespace

void ResultScreen::OnEnable() {
    vk::ScreenController::OnEnable();
    // Joined before any ad is requested, so events raised during the request are not missed.
    // HandleAdsEvent filters by ad id, so interstitial events pass without effect.
    if (AdsManager* ads = AdsManager::Instance()) ads->OnAdsEvent.Join(this, &ResultScreen::HandleAdsEvent);
    if (WantsInterstitial())
        if (AdsManager* ads = AdsManager::Instance())
            ads->Interstitial_Show(std::make_shared<AdsData>(interstitialAdsId, ""));
    UpdateState();
}

void ResultScreen::OnDisable() {
    vk::ScreenController::OnDisable();
    if (AdsManager* ads = AdsManager::Instance()) ads->OnAdsEvent.Leave(this, &ResultScreen::HandleAdsEvent);
    // Stops the count-up with the screen; UpdateState starts a new one on the next enable.
    countUp_.Kill();
}

void ResultScreen::OnDestroy() {
    countUp_.Kill();
}

bool ResultScreen::WantsInterstitial() {
    const int started = vk::Preferences::Instance().GetInt(GameConstant::SONG_START_COUNT, 0);
    // Fallback limits for when the remote config service is absent.
    int atStart = 2;
    float firstPlayTime = 15;
    if (auto* config = RemoteConfigService::Instance.get()) {
        atStart = config->remoteConfig.showFullAdsAtSongStart;
        firstPlayTime = config->remoteConfig.showFullAdsFirstPlayTime;
    }
    const GameServices* hub = Hub();
    const UserDataModel* profile = Profile();
    const int played = profile ? profile->GetTotalSongPlayed() : 0;
    const bool shortOrNone = !hub || hub->sessionData.playTime < firstPlayTime;
    // The ad is held back only if all three tests agree. With limits 2 and 15, a 10-second play
    // with both counts at 1 shows none, while a 20-second play or a start count of 2 does. A
    // missing hub counts as a short play.
    return !(shortOrNone && started < atStart && played < atStart);
}

double ResultScreen::RoundPlayTime(float seconds) {
    // The default rounding mode sends halves to the even neighbour.
    const int mode = std::fegetround();
    // The rounding mode is shared thread state, so it is saved, set and put back. For example,
    // 0.125 gives 12.5, then 12, so 0.12; 0.375 gives 37.5, then 38, so 0.38.
    std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(static_cast<double>(seconds) * 100.0) / 100.0;
    std::fesetround(mode);
    return r;
}

void ResultScreen::UpdateState() {
    GameServices* hub = Hub();
    if (!hub) {
        vk::Log::Error("Result: no hub");
        return;
    }
    // Set before anything calls AdAmount, which reads the diamonds through this pointer.
    session = &hub->sessionData;
    SessionGameData& s = *session;
    const SongDataModel* song = s.song.get();
    // Showing the same play again (the screen re-enabled) only shows it.
    const bool firstShowing = !s.rewardsMoved;
    if (firstShowing) {
        if (song)
            if (auto* a = AnalyticHelper::Instance())
                a->Log(AnalyticHelper::EventName::SONG_END,
                       {"id", song->id, "name", song->songName, "type", song->typeData, "song_type", song->SongType(),
                        "play_time", RoundPlayTime(s.playTime), "star", s.star, "score", s.score, "continue_count",
                        s.continueCount, "diamond", s.collectedDiamonds, "placement", s.placement});
        // Integer division: 250 taps add 2 diamonds and 250 experience. This follows the SONG_END
        // log, which therefore reports diamonds without the tap bonus, and precedes the labels and
        // the reward call, which come after the final sums.
        s.collectedDiamonds += s.sessionTapCount / 100;
        s.expGain += s.sessionTapCount;
    }
    if (songNameUI) {
        songNameUI->text = song ? song->songName : "";
        // Measures the label, so the text has to be set first.
        FitSongName();
    }
    if (diamondUI) diamondUI->text = Plus(s.collectedDiamonds);
    if (doubleDiamondText) doubleDiamondText->text = Plus(AdAmount());

    // A count-up left from an earlier showing would write to the same label as the new one.
    countUp_.Kill();
    if (scoreUI) {
        scoreUI->text.assign(1, '0');
        // The tween holds a checked reference to the label, which may be destroyed before the
        // second is over.
        vk::Ref<vk::Text> label = scoreUI;
        countUp_ = vk::Tweens::CountUp(this, 0, s.score, 1.0f, [label](int v) {
            if (label) label->text = std::to_string(v);
        });
    }
    if (starBar) starBar->ShowStar(s.star);

    const UserDataModel* profile = Profile();
    const UserDataSong* stored = song && profile ? profile->GetSongPlayed(song->id) : nullptr;
    // A new best needs an earlier record to beat. Stored 300 and score 420 gives "NEW BEST" 420;
    // stored 500 gives "BEST" 500; no record gives "BEST" 420. An equal score is not a new best.
    const bool isNewBest = stored && stored->score < s.score;
    if (newBest) newBest->SetState(isNewBest ? 1 : 0);
    if (bestText) bestText->text = isNewBest ? "NEW BEST" : "BEST";
    // Beside a plain "BEST" stands the best there is: the stored one when this play did not beat it.
    if (tileUI) tileUI->text = std::to_string(isNewBest || !stored ? s.score : stored->score);

    if (firstShowing && song) {
        // Raised before the calls below, so an UpdateState reached from inside them would take the
        // repeat path and not reward again.
        s.rewardsMoved = true;
        hub->RewardWhenGameFinish();
        if (auto* fx = SoundFx::instance.get()) fx->PlayBGSong(*song);
        if (s.gameMode == GameMode::Challenge)
            if (auto* api = APIClient::Instance.get()) api->PostScoreToServer(s.score);
    }
    if (replay) replay->SetActive(s.gameMode != GameMode::Challenge);
}

// At least kMinAdReward: 3 collected diamonds offer 5, and 12 offer 12. The button label and the
// ad request both use this.
int ResultScreen::AdAmount() const {
    return std::max(kMinAdReward, session ? session->collectedDiamonds : 0);
}

void ResultScreen::Replay() {
    GameServices* hub = Hub();
    if (!hub) return;
    const SessionGameData& s = hub->sessionData;
    if (s.song) {
        if (auto* a = AnalyticHelper::Instance())
            a->Log(AnalyticHelper::EventName::REPLAY_CLICK,
                   {"id", s.song->id, "name", s.song->songName, "type", s.song->typeData, "song_type",
                    s.song->SongType(), "star", s.star, "score", s.score, "continue_count", s.continueCount,
                    "diamond", s.collectedDiamonds});
        // Comes after the log because s refers to the hub's live record, not a copy. The new play
        // is a Normal one, in line with UpdateState hiding the button after a challenge.
        hub->PlayGame(s.song, GameMode::Normal, "result");
    }
}

void ResultScreen::GoHome() {
    GameServices* hub = Hub();
    // Affects only the logged tab; both modes return to the song list.
    const bool challenge = hub && hub->sessionData.gameMode == GameMode::Challenge;
    if (auto* a = AnalyticHelper::Instance())
        a->Log(AnalyticHelper::EventName::MENU_CLICK, {"tab", challenge ? "challenge" : "songlist", "placement", "result"});
    if (auto* t = ScreenTransition::Instance.get()) t->ChangeScreen(SceneConstant::SONGLIST, true);
}

void ResultScreen::AdRewardDiamond() {
    if (!session) return;
    const int amount = AdAmount();
    if (auto* a = AnalyticHelper::Instance()) a->Log(AnalyticHelper::EventName::FREE_DIAMOND_CLICK, {"diamond", amount});
    // Set before the request, so a success reported during the call is accepted.
    adAsked_ = true;
    if (AdsManager* ads = AdsManager::Instance())
        ads->Rewarded_Show(std::make_shared<AdsData>(rewardAdsId, "free_diamond_result", vk::Data(amount)));
}

void ResultScreen::HandleAdsEvent(ADS_EVENT event, const AdsDataPtr& data) {
    if (data && data->id == rewardAdsId) HandleRewardResult(event, data);
}

void ResultScreen::HandleRewardResult(ADS_EVENT event, const AdsDataPtr& data) {
    // Other ad outcomes leave adAsked_ set, so a later success can still pay out.
    if (event != ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS || !adAsked_) return;
    const int* amount = data ? vk::DataAs<int>(data->data) : nullptr;
    // A payload that is not an int grants nothing and does not use up the request.
    if (!amount) return;
    adAsked_ = false;  // one watched ad, one grant
    if (GameServices* hub = Hub()) hub->RewardAdDiamonds(*amount);
}

void ResultScreen::FitSongName() {
    vk::Text* label = songNameUI.get();
    if (!label) return;
    // Zero means not yet read. The size is taken once, before any shrinking, or a fitted size
    // would become the new starting point.
    if (nameFontSize_ == 0) nameFontSize_ = label->fontSize;
    // A long name steps down in size, and at the smallest may take two lines,
    // rather than losing its last words.
    vk::RectTransform* rect = label->rectTransform();
    // Without a rect the width is 0, which skips the loop and leaves the full size.
    const float width = rect ? rect->rect().width : 0;
    // Starts from the full size each time, so a short name after a long one is not left small.
    label->fontSize = nameFontSize_;
    // From 60 the steps are 54, 48, 42, 36 and then 34, where max stops the last one from falling
    // to 30.
    while (width > 0 && label->fontSize > kMinNameFontSize && label->preferredWidth() > width)
        label->fontSize = std::max(kMinNameFontSize, label->fontSize - 6);
}
