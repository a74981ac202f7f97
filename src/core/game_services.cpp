/*
 * Runs the game's session from start-up to reward. Start publishes the hub and fills its start-up
 * slot; Init then applies the song data, whose callback loads the profile, opens the first screen
 * and sets isReady. A play lives in sessionData, filled by PlayGame and added to the profile by
 * RewardWhenGameFinish. Profile changes are announced through NotifyProfileChange, which stays
 * silent until isReady is set.
 */
#include "core/game_services.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/init_game_manager.hpp"
#include "core/screen_transition.hpp"
#include "core/user_data_helper.hpp"
#include "platform/data/device.hpp"
#include "platform/data/files.hpp"
#include "platform/data/preferences.hpp"
#include "platform/data/resources.hpp"
#include "platform/engine/log.hpp"
#include "services/analytic_helper.hpp"
#include "ui/confirm_popup.hpp"
#include "ui/popup_controller.hpp"
#include "ui/popup_names.hpp"

void SessionGameData::Clear() {
    // The assignment below resets each field to its default, so the mode has to be carried across
    // it.
    GameMode keep = gameMode;
    *this = SessionGameData{};
    gameMode = keep;
}

namespace {
// Looked up afresh on each call and null while there is no helper or no loaded profile, so callers
// test the result before use.
UserDataModel* Profile() {
    auto* helper = UserDataHelper::instance.get();
    return helper ? helper->user_data.get() : nullptr;
}
}  // namespace

void GameServices::Start() {
    instance = this;
    vk::DontDestroyOnLoad(gameObject());
    // The slot looks the hub up through instance when it is called instead of capturing this, so a
    // hub that is gone by then is skipped.
    StartupServices::gameServices = [] {
        if (auto* hub = instance.get()) hub->Init();
    };
}

// ---------------------------------------------------------------- start-up

void GameServices::Init() {
    // The callback tests this Ref before touching the hub, which may no longer exist when the song
    // data is ready.
    vk::Ref<GameServices> self = this;
    ApplySongData([self] {
        if (self) self->OnSongDataReady();
    });
    UpdateInstallDays();
}

// The order matters: PlayFirstSong reads the profile that InitUserData loads, and the notice needs
// a screen to lie over. The event is raised directly because NotifyProfileChange would drop it
// while isReady is still false.
void GameServices::OnSongDataReady() {
    InitUserData();
    if (!PlayFirstSong()) GoHome();
    NoticeUnwritableDataFolder();
    OnGameProfileChange.Raise();
    isReady = true;
}

void GameServices::InitUserData() {
    if (auto* helper = UserDataHelper::instance.get())
        helper->Init();
    else
        vk::Log::Error("GameServices: no profile store to load the profile");
}

// Returns true when it has started a play, which tells OnSongDataReady not to go home. A stored
// flag, an empty catalogue or a profile that already has song data each prevent it. With an empty
// catalogue the flag stays unset, so a later start can still offer the first song.
bool GameServices::PlayFirstSong() {
    if (vk::Preferences::Instance().GetInt(GameConstant::FIRST_TIME_TUTORIAL, 0) > 0) return false;
    if (songs.empty() || !songs.front()) return false;
    if (const UserDataModel* p = Profile(); p && p->song_data && !p->song_data->empty()) return false;
    PlayGame(songs.front(), GameMode::Normal, "tutorial");
    vk::Preferences::Instance().SetInt(GameConstant::FIRST_TIME_TUTORIAL, 1);
    vk::Preferences::Instance().Save();
    return true;
}

void GameServices::NoticeUnwritableDataFolder() {
    static bool noticed = false;
    if (noticed || vk::DataDirWritable()) return;
    PopupController* popups = PopupController::Instance.get();
    if (!popups) return;
    // Set after the popup controller is known to exist, so a call made too early leaves the notice
    // to be shown by a later one.
    noticed = true;
    vk::Log::Warn("Nothing will be saved this run: the data folder " + vk::DataDir().string() + " cannot be written");
    popups->Popup(PopupNames::CONFIRM,
                  ConfirmPopupData("NOTICE", "Your progress cannot be saved: the game's data folder cannot be written.",
                                   nullptr, false));
}

void GameServices::GoHome() {
    if (auto* t = ScreenTransition::Instance.get()) t->ChangeScreen(SceneConstant::SONGLIST, true);
}

std::string GameServices::InstallDayText() {
    vk::Device::LocalTime t = vk::Device::LocalNow();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::optional<double> GameServices::InstallDayValue(const std::string& text) {
    // Our own form has a 'T'; the device's text form has a blank there.
    std::string spaced = text;
    // The date takes indexes 0 to 9, so the separator is at 10; shorter text goes to the parser
    // unchanged.
    if (spaced.size() > 10 && spaced[10] == 'T') spaced[10] = ' ';
    auto t = vk::Device::ParseLocalTime(spaced);
    if (!t) return std::nullopt;
    return vk::Device::WallClockDays(*t);
}

// The first start stores the current time and counts 0; later starts measure from that stored
// value, which is never overwritten once present.
void GameServices::UpdateInstallDays() {
    auto& prefs = vk::Preferences::Instance();
    std::string stored = prefs.GetString(INSTALL_DAY_KEY, "");
    totalInstallDays_ = 0;
    if (stored.empty()) {
        std::string now = InstallDayText();
        vk::Log::Info("install_day: " + now);
        prefs.SetString(INSTALL_DAY_KEY, now);
        prefs.Save();
    } else if (std::optional<double> then = InstallDayValue(stored)) {
        double days = vk::Device::WallClockDays(vk::Device::LocalNow()) - *then;
        // Fractions are dropped: 2.9 days count as 2, and -0.5 as 0.
        totalInstallDays_ = days > 0 ? static_cast<int>(std::trunc(days)) : 0;  // a clock set back counts 0
    } else {
        // Kept as it is: writing today over it would restart the count for good.
        vk::Log::Warn("install_day does not read as a date: " + stored + "; counting 0 days");
    }
    vk::Log::Info("total_install_days: " + std::to_string(totalInstallDays_));
    if (auto* a = AnalyticHelper::Instance()) a->Log("retention", {"day", totalInstallDays_});
}

// ---------------------------------------------------------------- plays

void GameServices::LogSongEvent(const char* event, const SongDataModel& song, const std::string& placement) const {
    if (auto* a = AnalyticHelper::Instance())
        a->Log(event, {"id", song.id, "name", song.songName, "type", song.typeData, "song_type", song.SongType(),
                       "placement", placement});
}

// The song by value: callers may hand in sessionData.song itself, which Clear() empties.
void GameServices::PlayGame(std::shared_ptr<SongDataModel> song, GameMode mode, const std::string& placement) {
    if (!song) {
        vk::Log::Error("PlayGame: no song to play");
        return;
    }
    // Drops the score, stars and rewardsMoved of the previous play. It has to come before the
    // assignments below, or it would wipe the new song and placement.
    sessionData.Clear();
    sessionData.song = song;
    sessionData.gameMode = mode;
    sessionData.placement = placement;
    if (auto* t = ScreenTransition::Instance.get()) {
        t->HideMenu();
        t->ChangeScreen(SceneConstant::GAMEPLAY, true);
    }
    LogSongEvent("song_play", *song, placement);
}

void GameServices::PlayChallengeMode(int songId) {
    auto song = GetSongModelWithId(songId);
    // An unknown id falls back to the first song of the catalogue, so the challenge still starts.
    if (!song && !songs.empty()) song = songs.front();
    if (!song) {
        vk::Log::Error("PlayChallengeMode: the catalogue holds no song");
        return;
    }
    PlayGame(song, GameMode::Challenge, "challenge");
}

void GameServices::FinishGame() {
    if (auto* t = ScreenTransition::Instance.get()) {
        vk::Ref<ScreenTransition> tr = t;
        t->ChangeScreen(SceneConstant::RESULT, true, [tr] {
            if (tr) tr->ShowMenu();
        });
    }
}

// Adds the session's totals to the profile on each call without looking at rewardsMoved, so the
// caller must make sure it runs once per play.
void GameServices::RewardWhenGameFinish() {
    UserDataModel* p = Profile();
    if (!p || !sessionData.song) {
        vk::Log::Error("RewardWhenGameFinish: no profile or no song");
        return;
    }
    p->UpdateSongPlayed(sessionData.song->id, sessionData.score, sessionData.star, sessionData.sessionTapCount);
    p->total_tile += sessionData.sessionTapCount;
    p->diamond += sessionData.collectedDiamonds;
    p->exp += sessionData.expGain;
    // Shares ownership of the song, so it outlives the next Clear of the session.
    lastSongPlayed = sessionData.song;
    totalSongPlay += 1;
    NotifyProfileChange();
}

// ---------------------------------------------------------------- spending and rewards

void GameServices::MinusDiamond(int amount) {
    // Stops at zero: taking 50 from 30 leaves 0. No change event is raised here, so a caller that
    // needs listeners updated calls NotifyProfileChange.
    if (UserDataModel* p = Profile()) p->diamond = std::max(0, p->diamond - amount);
}

void GameServices::MinusFreeRevive(int amount) {
    if (UserDataModel* p = Profile()) p->total_free_revive = std::max(0, p->total_free_revive - amount);
}

bool GameServices::CanUseFreeRevive() const {
    const UserDataModel* p = Profile();
    // The start count must be at least 2, so a free revive held during the first counted song
    // start cannot be used yet.
    return vk::Preferences::Instance().GetInt(GameConstant::SONG_START_COUNT, 0) > 1 && p &&
           p->total_free_revive > 0;
}

void GameServices::RewardAdDiamonds(int amount) {
    vk::Log::Info("Reward diamonds");
    if (UserDataModel* p = Profile()) p->diamond += amount;
    NotifyProfileChange();
}

void GameServices::RewardAdFreeRevive(int amount) {
    if (UserDataModel* p = Profile()) p->total_free_revive += amount;
    NotifyProfileChange();
}

void GameServices::RewardAdLife() {
    vk::Log::Info("Reward life");
    NotifyProfileChange();
}

void GameServices::SongBuy(const std::shared_ptr<SongDataModel>& song, const std::string& placement) {
    if (!song) return;
    // Logged ahead of the balance check, so the event also covers attempts that end in the
    // WATCH_ADS popup.
    LogSongEvent("song_buy", *song, placement);
    UserDataModel* p = Profile();
    if (!p) return;
    // An exact balance is enough: a price of 100 with 100 diamonds goes through and leaves 0.
    if (p->diamond < song->typeValue) {
        if (auto* popups = PopupController::Instance.get()) popups->Popup(PopupNames::WATCH_ADS);
        return;
    }
    p->BuySong(song->id);
    p->diamond -= song->typeValue;
    // Kept at once: a crash before the next periodic save must lose neither the diamonds nor the song.
    if (auto* helper = UserDataHelper::instance.get()) helper->SaveLocal();
    NotifyProfileChange();
}

void GameServices::NotifyProfileChange() {
    if (isReady && !OnGameProfileChange.empty()) OnGameProfileChange.Raise();
}

// ---------------------------------------------------------------- other

std::shared_ptr<SongDataModel> GameServices::GetLastSongPlayed() {
    // Tries memory, then the preferences, then the first song of the catalogue, and keeps what it
    // finds. A null result is not remembered as final: the next call searches again.
    if (lastSongPlayed && lastSongPlayed->id > 0) return lastSongPlayed;
    std::string text = vk::Preferences::Instance().GetString(LASTSONGPLAYED_KEY, "");
    std::shared_ptr<SongDataModel> result;
    if (!text.empty())
        if (auto parsed = vk::ParseJson<SongDataModel>(text)) result = std::make_shared<SongDataModel>(*parsed);
    if (!result && !songs.empty()) result = songs.front();  // absent or unreadable
    if (!result) vk::Log::Warn("GetLastSongPlayed: the catalogue holds no song");
    lastSongPlayed = result;
    return result;
}

// The returned pointer leads into embedData, so it must not be kept across a change to that list.
const vk::Bytes* GameServices::TryGetEmbedData(const std::string& fileName) {
    EmbedInfo* info = nullptr;
    // The scene may replace or grow the list after a lookup: a cached entry
    // counts only while it still points into the list at that name.
    if (auto it = embedCache.find(fileName); it != embedCache.end()) {
        // The cached pointer may dangle, so it is compared as an integer and never dereferenced.
        // With entries of 80 bytes, an offset of 160 is index 2, while 170 falls between entries
        // and is rejected. Testing at >= first rules out an offset that wrapped around. The name
        // check then catches a list whose entries have moved.
        auto at = reinterpret_cast<std::uintptr_t>(it->second);
        auto first = reinterpret_cast<std::uintptr_t>(embedData.data());
        std::uintptr_t offset = at - first;
        if (at >= first && offset % sizeof(EmbedInfo) == 0 && offset / sizeof(EmbedInfo) < embedData.size() &&
            embedData[offset / sizeof(EmbedInfo)].fileName == fileName)
            info = &embedData[offset / sizeof(EmbedInfo)];
        else
            embedCache.erase(it);
    }
    if (!info) {
        // With duplicate names the first entry wins.
        for (EmbedInfo& e : embedData)
            if (e.fileName == fileName) {
                info = &e;
                break;
            }
        if (!info) return nullptr;
        embedCache[fileName] = info;
    }
    // Bytes are kept in the entry after the first load; if there are none, null is returned and
    // the next call tries again.
    if (!info->data) info->data = vk::LoadResourceBytes(info->resourcePath);
    return info->data ? &*info->data : nullptr;
}

// The flag is ignored, so pausing and resuming both save. The song is written as the JSON that
// GetLastSongPlayed reads back; without a song of positive id, the text stored earlier stays.
void GameServices::OnApplicationPause(bool) {
    if (!isReady) return;
    NotifyProfileChange();
    if (lastSongPlayed && lastSongPlayed->id > 0)
        vk::Preferences::Instance().SetString(LASTSONGPLAYED_KEY, vk::WriteJson(*lastSongPlayed));
    vk::Preferences::Instance().Save();
}
