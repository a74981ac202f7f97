#pragma once
// The hub every screen reaches through GameServices::instance: it finishes
// start-up, starts and finishes plays, moves their rewards into the profile,
// and spends and grants diamonds and free revives.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/song_catalogue.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/event.hpp"

enum class GameMode : std::int32_t { Normal = 0, Challenge = 1 };

// The play in progress; one record, reused for every play.
struct SessionGameData {
    std::shared_ptr<SongDataModel> song;
    int score = 0;
    int star = 0;  // 1-3 stars, 4-6 crowns
    int sessionTapCount = 0;
    int collectedDiamonds = 0;
    int expGain = 0;
    GameMode gameMode = GameMode::Normal;
    std::string placement;
    float playTime = 0;
    int continueCount = 0;
    int perfectCombo = 0;
    // The result screen has moved this play into the profile; showing it again must not pay twice.
    bool rewardsMoved = false;

    // Everything but the mode.
    void Clear();
};

// One built-in asset, looked up by file name; its bytes are read on first use.
struct EmbedInfo {
    std::string fileName;
    std::string resourcePath;
    std::optional<vk::Bytes> data;
};

struct GameConstant {
    static constexpr const char* FIRST_TIME_TUTORIAL = "first_time_tutorial";
    static constexpr const char* SONG_START_COUNT = "song_start_count";
    static constexpr const char* STORE_LINK = "https://store.velkari.invalid/piano-velkari-2";
    static constexpr const char* PRIVACY_LINK = "https://velkari.invalid/privacy-policy/";
    static constexpr const char* TERMS_LINK = "https://velkari.invalid/terms-of-use/";
};

class GameServices : public SongCatalogue {
public:
    static inline vk::Event<> OnGameProfileChange;
    static inline vk::Event<const std::string&> OnSceneViewChanged;
    static inline vk::Ref<GameServices> instance;
    static constexpr const char* LASTSONGPLAYED_KEY = "LASTSONGPLAYED";
    static constexpr const char* INSTALL_DAY_KEY = "install_day";

    SessionGameData sessionData;
    std::shared_ptr<SongDataModel> lastSongPlayed;
    int totalSongPlay = 0;
    std::vector<EmbedInfo> embedData;  // set on the scene object
    std::map<std::string, EmbedInfo*> embedCache;
    bool isReady = false;

    // Whole days since the first start; 0 until this start has counted them.
    static int TotalInstallDays() { return totalInstallDays_; }

    void Start() override;
    void OnApplicationPause(bool paused) override;

    // Start-up.
    void Init();
    void OnSongDataReady();
    void InitUserData();
    bool PlayFirstSong();
    // Says once per run, over the first screen, that nothing can be saved when the
    // data folder cannot be written; play goes on.
    void NoticeUnwritableDataFolder();
    void GoHome();
    void UpdateInstallDays();

    // Plays.
    void PlayGame(std::shared_ptr<SongDataModel> song, GameMode mode, const std::string& placement);
    void PlayChallengeMode(int songId);
    void FinishGame();
    void RewardWhenGameFinish();

    // Spending and rewards.
    void MinusDiamond(int amount);
    void MinusFreeRevive(int amount);
    bool CanUseFreeRevive() const;
    void RewardAdDiamonds(int amount);
    void RewardAdFreeRevive(int amount);
    void RewardAdLife();
    void SongBuy(const std::shared_ptr<SongDataModel>& song, const std::string& placement);
    void NotifyProfileChange();

    // The last song played (restored from the preferences), or null with an empty catalogue.
    std::shared_ptr<SongDataModel> GetLastSongPlayed();
    // The built-in file of that name, or null.
    const vk::Bytes* TryGetEmbedData(const std::string& fileName);

    // Install-day texts: ISO 8601 local date and time, the same in every locale.
    static std::string InstallDayText();
    static std::optional<double> InstallDayValue(const std::string& text);

private:
    void LogSongEvent(const char* event, const SongDataModel& song, const std::string& placement) const;
    static inline int totalInstallDays_ = 0;
};
