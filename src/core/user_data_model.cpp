/*
 * Keeps a player's song results, purchases, level figures and social link, and stamps the record
 * with the device's id through a queued task. Record and task share a Capture whose owner pointer,
 * guarded by its mutex, names the record still waiting. A copy of a waiting record queues its own
 * capture, a move hands the existing one over, and destruction clears the owner, so the task
 * cannot write into a dead record. The song lists may be null: lookups read that as empty, and
 * writers create the list first.
 */
#include "core/user_data_model.hpp"

#include <algorithm>
#include <cmath>

#include "core/main_thread.hpp"
#include "platform/data/device.hpp"
#include "services/social_profile.hpp"

// ---------------------------------------------------------------- device-id capture

UserDataModel::UserDataModel() {
    QueueCapture();
}

UserDataModel::UserDataModel(const UserDataModel& other) : UserDataFields() {
    *this = other;
}

UserDataModel::UserDataModel(UserDataModel&& other) noexcept : UserDataFields() {
    *this = std::move(other);
}

UserDataModel& UserDataModel::operator=(const UserDataModel& other) {
    if (this == &other) return *this;
    // Any capture queued for this record is cancelled first; otherwise it would later overwrite
    // the device name copied from the other record.
    DropCapture();
    bool pending = false;
    {
        // The capture may be writing the other record's device name right now.
        std::unique_lock<std::mutex> lock;
        if (other.capture_) lock = std::unique_lock(other.capture_->mutex);
        UserDataFields::operator=(other);
        pending = other.capture_ && other.capture_->owner == &other;
    }
    if (pending) QueueCapture();
    return *this;
}

UserDataModel& UserDataModel::operator=(UserDataModel&& other) noexcept {
    if (this == &other) return *this;
    DropCapture();
    // Declared before the lock so that it is destroyed after it: the mutex must outlive the lock
    // when the capture is not handed on.
    std::shared_ptr<Capture> capture = std::move(other.capture_);
    std::unique_lock<std::mutex> lock;
    if (capture) lock = std::unique_lock(capture->mutex);
    UserDataFields::operator=(std::move(other));
    if (capture && capture->owner == &other) {
        // The queued task follows the owner pointer, so redirecting it makes the task stamp this
        // record without queuing a second one.
        capture->owner = this;
        capture_ = std::move(capture);
    }
    return *this;
}

UserDataModel::~UserDataModel() {
    DropCapture();
}

void UserDataModel::QueueCapture() {
    capture_ = std::make_shared<Capture>();
    capture_->owner = this;
    // The task holds only a weak pointer, so a dropped capture dies with its record and the task
    // then does nothing.
    std::weak_ptr<Capture> weak = capture_;
    MainThread::Do([weak] {
        auto capture = weak.lock();
        if (!capture) return;  // the record is gone
        std::lock_guard lock(capture->mutex);
        if (!capture->owner) return;
        capture->owner->CaptureDeviceId();
        capture->owner = nullptr;
    });
}

void UserDataModel::DropCapture() {
    if (!capture_) return;
    {
        // Taking the mutex waits out a task that is already writing; after that it finds no owner.
        std::lock_guard lock(capture_->mutex);
        capture_->owner = nullptr;
    }
    capture_.reset();
}

bool UserDataModel::DeviceIdPending() const {
    if (!capture_) return false;
    std::lock_guard lock(capture_->mutex);
    return capture_->owner == this;
}

void UserDataModel::CaptureDeviceId() {
    device_sync_name = vk::Device::UniqueId();
}

// ---------------------------------------------------------------- results and purchases

void UserDataModel::UpdateSongPlayed(int id, int score, int star, int totalTile) {
    // A record read with a null list still keeps its results.
    if (!song_data) song_data.emplace();
    UserDataSong* entry = GetSongPlayed(id);
    if (!entry) {
        song_data->push_back(UserDataSong{});
        entry = &song_data->back();
        entry->id = id;
    } else if (score < entry->score) {
        // Only a strictly lower score is dropped. With 900 stored, 899 changes nothing, while
        // another 900 replaces the stars and tile total too.
        return;
    }
    entry->score = score;
    entry->star = star;
    entry->total_tile = totalTile;
}

UserDataSong* UserDataModel::GetSongPlayed(int id) {
    return const_cast<UserDataSong*>(static_cast<const UserDataModel*>(this)->GetSongPlayed(id));
}

const UserDataSong* UserDataModel::GetSongPlayed(int id) const {
    if (!song_data) return nullptr;
    for (const auto& s : *song_data)
        if (s.id == id) return &s;
    return nullptr;
}

bool UserDataModel::HasPlayed(int id) const {
    return GetSongPlayed(id) != nullptr;
}

int UserDataModel::GetTotalSongPlayed() const {
    return song_data ? static_cast<int>(song_data->size()) : 0;
}

bool UserDataModel::isSongBought(int id) const {
    if (!song_buy) return false;
    for (int s : *song_buy)
        if (s == id) return true;
    return false;
}

void UserDataModel::BuySong(int id) {
    if (!song_buy) song_buy.emplace();
    if (!isSongBought(id)) song_buy->push_back(id);
}

// ---------------------------------------------------------------- ranking and level

std::int64_t UserDataModel::GetTotalRanking() const {
    // The crown term is formed in 32 bits (wrapping) and only then widened.
    std::uint32_t crowns = 0;
    if (song_data)
        for (const auto& s : *song_data)
            if (s.star > 3) crowns += static_cast<std::uint32_t>(s.star - 3);
    // Stars above three count as crowns: songs with 5, 4 and 3 stars give 2 + 1 + 0 = 3, so the
    // term is 30000, and an exp of 500 makes 30500.
    auto term = static_cast<std::int32_t>(10000u * crowns);
    return exp + term;
}

float UserDataModel::TranslateEXPToLevel() const {
    // A negative figure from outside would give a NaN level.
    float e = static_cast<float>(std::max<std::int64_t>(exp, 0));
    // Solves exp = 70 * level * (level - 1) for the level: 0 gives 1, and 140 gives (1 + sqrt(9))
    // / 2 = 2. The result is fractional between whole levels.
    return (1.0f + std::sqrt(1.0f + 4.0f * (e / 70.0f))) * 0.5f;
}

// ---------------------------------------------------------------- social link

void UserDataModel::AppendSocialProfile(const SocialProfile* social) {
    if (!social) return;
    facebook_id = social->id;
    facebook_name = social->name;
    profile.facebook_id = social->id;
    profile.facebook_name = social->name;
    profile.email = social->email;
}

void UserDataModel::UnlinkSocial() {
    // Empty text counts as unlinked in UserDataHelper::IsLogin, just as a null id does.
    facebook_id = "";
    facebook_name = "";
    profile.facebook_id = "";
    profile.facebook_name = "";
    profile.email = "";
}
