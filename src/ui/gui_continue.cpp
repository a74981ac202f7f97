/*
 * Turns a missed tile into a timed offer to play on, settled by diamonds, a rewarded ad or the end
 * of the play. HandleMissTile blocks the board, counts and prices the offer and schedules the
 * panel, and the clock runs once the panel opens. isCounting pauses and resumes that clock.
 * isFinishing is set when the play is ending, and nothing here clears it afterwards, so late
 * clicks, misses and ad results are dropped.
 */
#include "ui/gui_continue.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/game_services.hpp"
#include "core/remote_config.hpp"
#include "core/user_data_helper.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/time.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/tile_free_revive.hpp"
#include "services/analytic_helper.hpp"

namespace {
constexpr float kPanelDelay = 1.0f;   // after a plain miss, so the camera settles first
constexpr float kFinishDelay = 1.0f;  // when the continues are used up

GameServices* Hub() { return GameServices::instance.get(); }
}  // namespace

void GUIContinue::OnEnable() {
    GamePlayCtrl::OnGameMissTile.Join(this, &GUIContinue::HandleMissTile);
    TileFreeRevive::OnCancelRevive.Join(this, &GUIContinue::HandleFreeReviveCancelled);
    if (AdsManager* ads = AdsManager::Instance()) ads->OnAdsEvent.Join(this, &GUIContinue::HandleAdsEvent);
}

void GUIContinue::OnDisable() {
    GamePlayCtrl::OnGameMissTile.Leave(this, &GUIContinue::HandleMissTile);
    TileFreeRevive::OnCancelRevive.Leave(this, &GUIContinue::HandleFreeReviveCancelled);
    if (AdsManager* ads = AdsManager::Instance()) ads->OnAdsEvent.Leave(this, &GUIContinue::HandleAdsEvent);
}

void GUIContinue::OnDestroy() {
    // The delayed call captures this, so it must not outlive the component.
    showPanel_.Cancel();
}

void GUIContinue::Start() {
    if (auto* config = RemoteConfigService::Instance.get()) maxContinueCount = config->remoteConfig.maxContinueCount;
}

void GUIContinue::Update() {
    // Reaching zero here just stops the clock; the play ends through skip or a background tap, and
    // paying is still possible until then.
    if (isFinishing || !isCounting || timeLeft <= 0) return;
    timeLeft -= vk::Time::deltaTime();
    if (timeLeft <= 0) timeLeft = 0;
    float f = timeToFill > 0 ? std::clamp(timeLeft / timeToFill, 0.0f, 1.0f) : 0.0f;
    if (imageFill) imageFill->SetFillAmount(f);
    // Rounded up, so 0.3 seconds left still reads 1 and 0 appears when the time is really out.
    if (textCountdown) textCountdown->text = std::to_string(static_cast<int>(std::ceil(timeLeft)));
    // With timeToFill at 5, skip appears once less than 2.5 seconds remain.
    if (f < 0.5f && skipBtn && !skipBtn->activeSelf()) skipBtn->SetActive(true);
}

bool GUIContinue::panelShown() const {
    return canvasContinue && canvasContinue->activeSelf();
}

void GUIContinue::BlockBoard(bool blocked) {
    if (GamePlayCtrl* board = GamePlayCtrl::instance.get()) board->inputBlocked = blocked;
}

void GUIContinue::HandleMissTile() {
    if (isFinishing) return;
    GameServices* hub = Hub();
    GamePlayCtrl* board = GamePlayCtrl::instance.get();
    // The free-revive tile takes this miss, if the board has one to show.
    if (hub && hub->CanUseFreeRevive() && !fromFreeRevive && board && board->tileFreeRevive) return;
    BlockBoard(true);
    // A challenge gets no offer: the first miss that reaches this point ends the play.
    if (hub && hub->sessionData.gameMode == GameMode::Challenge) {
        FinishGame();
        return;
    }
    // Stored before the increment, so the session holds the offers made earlier: 0 during the
    // first one, which is also what its events log.
    if (hub) hub->sessionData.continueCount = continueCount;
    continueCount += 1;
    // With a limit of 5, the first five counted misses bring an offer and the sixth ends the play
    // after a short wait.
    if (maxContinueCount != -1 && continueCount > maxContinueCount) {
        isCounting = false;
        FinishGameWithDelay();
        return;
    }
    // The price rises with each offer: 2, 4, 6 and so on. A balance below it hides the diamond
    // choice.
    const int cost = 2 * continueCount;
    const auto* helper = UserDataHelper::instance.get();
    const int diamonds = helper && helper->user_data ? helper->user_data->diamond : 0;
    if (diamondGroup) diamondGroup->SetActive(diamonds >= cost);
    if (diamonds >= cost && textDiamond) {
        char price[16];
        std::snprintf(price, sizeof price, "-%d", cost);
        textDiamond->text = price;
    }
    if (imageFill) imageFill->SetFillAmount(1);
    isFinishing = false;
    timeLeft = timeToFill;
    if (textCountdown) textCountdown->text = std::to_string(static_cast<int>(std::ceil(timeLeft)));
    if (skipBtn) skipBtn->SetActive(false);
    adAsked_ = false;
    showPanel_.Cancel();
    // The countdown starts in ShowContinuePanel, so the wait takes no time from the player. After
    // a cancelled free revive the panel comes without that wait.
    showPanel_ = vk::DelayedCall(this, fromFreeRevive ? 0.0f : kPanelDelay, [this] { ShowContinuePanel(); }, true);
    // Cleared last, because both the free-revive check and the delay above read it.
    fromFreeRevive = false;
}

void GUIContinue::HandleFreeReviveCancelled() {
    // Must be set before the call: without it HandleMissTile could leave the miss to the
    // free-revive tile again and no offer would appear.
    fromFreeRevive = true;
    HandleMissTile();
}

void GUIContinue::ShowContinuePanel() {
    // The play may have begun to end while the call was pending.
    if (isFinishing) return;
    if (canvasContinue) canvasContinue->SetActive(true);
    isCounting = true;
}

void GUIContinue::ContinueWithDiamond() {
    // The screen is already changing: nothing is charged any more.
    if (isFinishing) return;
    isCounting = false;
    LogEvent(AnalyticHelper::EventName::CONTINUE_CLICK, "diamond");
    // Has to match the price formula in HandleMissTile; continueCount stays the same between the
    // offer and this click, so the charge equals the price shown.
    if (GameServices* hub = Hub()) hub->MinusDiamond(2 * continueCount);
    if (canvasContinue) canvasContinue->SetActive(false);
    adAsked_ = false;
    BlockBoard(false);
    LogContinue("diamond");
}

void GUIContinue::ShowAdForContinue() {
    if (isFinishing) return;
    isCounting = false;
    LogEvent(AnalyticHelper::EventName::CONTINUE_CLICK, "ads");
    vk::Log::Info("Show ads for Continue");
    // Set before the request, so a result raised from within the call is already expected.
    adAsked_ = true;
    if (AdsManager* ads = AdsManager::Instance())
        ads->Rewarded_Show(std::make_shared<AdsData>(SHOW_AD_FOR_CONTINUE, "continue"));
}

void GUIContinue::HandleAdsEvent(ADS_EVENT event, const AdsDataPtr& data) {
    // Ad events for other placements arrive here too; the id picks out the one for this offer.
    if (data && data->id == SHOW_AD_FOR_CONTINUE) HandleContinueAdResult(event);
}

void GUIContinue::HandleContinueAdResult(ADS_EVENT event) {
    if (event == ADS_EVENT::REWARDED_ADS_SHOW_SUCCESS) {
        // One ad, one continue: only an ad this offer asked for, and only once.
        if (!adAsked_ || isFinishing) return;
        adAsked_ = false;
        if (canvasContinue) canvasContinue->SetActive(false);
        isCounting = false;
        BlockBoard(false);
        LogContinue("ads");
        return;
    }
    // Any other event for this ad restarts the clock that ShowAdForContinue paused, provided the
    // offer is still open.
    if (panelShown() && !isFinishing) isCounting = true;
}

void GUIContinue::SkipBtnClicked() {
    if (isFinishing) return;
    // Zeroed before logging, so the skip event reports a time of 0.
    timeLeft = 0;
    LogEvent(AnalyticHelper::EventName::SKIP_CLICK, nullptr);
    FinishGame();
}

void GUIContinue::OnBackgroundClick() {
    if (isFinishing) return;
    // A tap also wakes a clock that was paused for an ad.
    if (!isCounting && timeLeft > 0) isCounting = true;
    // Each tap costs one second on top of the running clock, so from 2.4 seconds the third tap
    // ends the play.
    timeLeft = std::max(0.0f, timeLeft - 1.0f);
    LogEvent(AnalyticHelper::EventName::CONTINUE_BG_CLICK, nullptr);
    if (timeLeft <= 0) FinishGame();
}

void GUIContinue::FinishGame() {
    isCounting = false;
    isFinishing = true;
    adAsked_ = false;
    if (GameServices* hub = Hub()) hub->FinishGame();
}

void GUIContinue::FinishGameWithDelay() {
    isCounting = false;
    // Set at once, not after the wait, so a miss or click during the delay cannot open or settle
    // an offer.
    isFinishing = true;
    adAsked_ = false;
    StartCoroutine(delayFinish());
}

vk::Routine GUIContinue::delayFinish() {
    co_await vk::WaitSeconds(kFinishDelay);
    if (GameServices* hub = Hub()) hub->FinishGame();
}

void GUIContinue::LogContinue(const std::string& type) {
    LogEvent(AnalyticHelper::EventName::CONTINUE, type.c_str());
}

void GUIContinue::LogEvent(const char* event, const char* type) {
    GameServices* hub = Hub();
    AnalyticHelper* analytics = AnalyticHelper::Instance();
    if (!hub || !analytics) return;
    const SessionGameData& s = hub->sessionData;
    // Without a song the event still goes out, with id 0 and an empty name. A null type leaves the
    // "type" pair out altogether.
    const int id = s.song ? s.song->id : 0;
    const std::string name = s.song ? s.song->songName : "";
    if (type)
        analytics->Log(event, {"id", id, "name", name, "continue_count", s.continueCount, "type", type, "score",
                               s.score, "star", s.star, "time", FormatTime(timeLeft)});
    else
        analytics->Log(event, {"id", id, "name", name, "continue_count", s.continueCount, "score", s.score, "star",
                               s.star, "time", FormatTime(timeLeft)});
}

std::string GUIContinue::FormatTime(float seconds) {
    char buf[32];
    // Two fixed decimals, then trimmed: 3.50 becomes 3.5. For 10.00 the trimming of zeros stops at
    // the point, so the result is 10 and not 1.
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(seconds));
    std::string text = buf;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    // A tiny negative such as -0.001 prints as -0.00 and trims to -0.
    if (text == "-0") text = "0";
    return text;
}
