#pragma once
// The player profile record: balances, best results, purchases and the
// linked social account. Field order and names are its JSON and file form.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/record.hpp"

struct SocialProfile;

struct UserDataSong {
    int id = 0;
    int score = 0;
    int star = 0;
    int total_tile = 0;
    VK_RECORD(UserDataSong, id, score, star, total_tile)
};

struct UserProfile {
    std::optional<std::string> facebook_id;
    std::optional<std::string> facebook_name;
    std::optional<std::string> email;
    std::optional<std::string> device_model;
    std::optional<std::string> push_id;
    std::optional<std::string> device_id;
    std::optional<std::string> device_os;
    VK_RECORD(UserProfile, facebook_id, facebook_name, email, device_model, push_id, device_id, device_os)
};

// The stored fields, kept apart so the record's own copy and move can carry
// its pending device-id capture without listing every field again.
struct UserDataFields {
    std::optional<std::string> facebook_id;
    std::optional<std::string> facebook_name;
    UserProfile profile;
    std::string device_sync_name;
    std::optional<std::string> email;
    int diamond = 10;
    int total_tile = 0;
    std::int64_t exp = 0;
    std::optional<std::vector<UserDataSong>> song_data = std::vector<UserDataSong>{};
    std::optional<std::vector<int>> song_buy = std::vector<int>{};
    std::optional<std::vector<int>> song_unlock_with_ads;
    std::optional<std::vector<int>> favorite;
    int index_update = 0;
    int total_free_revive = 1;
    std::int64_t total_ranking = 0;
    int total_star = 0;
    int total_crown = 0;
};

class UserDataModel : public UserDataFields {
  public:
    // Any thread: the device id is taken at the next main-thread drain.
    UserDataModel();
    // A copy made while the capture is pending gets its own; a move takes it along.
    UserDataModel(const UserDataModel& other);
    UserDataModel(UserDataModel&& other) noexcept;
    UserDataModel& operator=(const UserDataModel& other);
    UserDataModel& operator=(UserDataModel&& other) noexcept;
    ~UserDataModel();

    void CaptureDeviceId();
    // Whether the queued capture has still to run for this record.
    bool DeviceIdPending() const;

    void UpdateSongPlayed(int id, int score, int star, int totalTile);
    // Points into song_data; null when the song was never played.
    UserDataSong* GetSongPlayed(int id);
    const UserDataSong* GetSongPlayed(int id) const;
    bool HasPlayed(int id) const;
    int GetTotalSongPlayed() const;
    bool isSongBought(int id) const;
    void BuySong(int id);
    std::int64_t GetTotalRanking() const;
    float TranslateEXPToLevel() const;
    void AppendSocialProfile(const SocialProfile* social);
    void UnlinkSocial();

    VK_RECORD(UserDataModel, facebook_id, facebook_name, profile, device_sync_name, email, diamond,
              total_tile, exp, song_data, song_buy, song_unlock_with_ads, favorite, index_update,
              total_free_revive, total_ranking, total_star, total_crown)

  private:
    // Shared with the queued capture, which finds the record through it
    // (or nothing, once the record is gone).
    struct Capture {
        std::mutex mutex;
        UserDataModel* owner = nullptr;
    };
    void QueueCapture();
    void DropCapture();
    std::shared_ptr<Capture> capture_;
};
