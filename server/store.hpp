#pragma once
// The back end's storage: one small interface, a SQLite file for one machine
// (and the game's embedded server) and PostgreSQL for copies of the server
// that share their state. Every call takes outside text as bound parameters
// only. Calls are safe from any number of threads; a failing database throws
// StoreError, which the HTTP layer answers with 503.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vk::server {

constexpr int kSchemaVersion = 1;

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ChallengeEntry {
    std::string id, name, sub;
    std::int32_t score = 0;
};

struct Account {
    std::int64_t id = 0;
    std::string name, email, passwordHash;
};

// A linked player's copy of the profile with the figures the rankings sort by.
struct PlayerProfile {
    std::string facebookId, facebookName, country;
    std::int64_t exp = 0, totalRanking = 0, totalStar = 0;
    std::int32_t totalCrown = 0, isVip = 0;
    std::string data;  // the profile's JSON text (empty in ranking rows)
};

struct SongScore {
    std::string facebookId, facebookName;
    std::int64_t exp = 0;
    std::int32_t score = 0, isVip = 0;
};

struct SongBest {
    std::int32_t songId = 0, score = 0;
};

class Store {
  public:
    virtual ~Store() = default;
    virtual int SchemaVersion() = 0;

    // Keeps the better of the stored and the new score for (day, id); a better
    // score also takes the entry's name and motto. Returns the score kept.
    virtual std::int32_t AddChallengeEntry(const std::string& day, const ChallengeEntry& entry,
                                           std::int64_t nowMs) = 0;
    // Best first; equal scores in the order they were reached.
    virtual std::vector<ChallengeEntry> ChallengeList(const std::string& day, int limit) = 0;

    // Nothing when the name is taken.
    virtual std::optional<std::int64_t> CreateAccount(const std::string& name, const std::string& email,
                                                      const std::string& passwordHash,
                                                      std::int64_t nowMs) = 0;
    virtual std::optional<Account> AccountByName(const std::string& name) = 0;
    virtual std::optional<Account> AccountById(std::int64_t id) = 0;
    virtual void AddSession(const std::string& tokenHash, std::int64_t accountId, std::int64_t nowMs) = 0;
    virtual std::optional<std::int64_t> SessionAccount(const std::string& tokenHash) = 0;
    virtual void DeleteSession(const std::string& tokenHash) = 0;
    // Friendship goes both ways; false when they already were friends.
    virtual bool AddFriends(std::int64_t a, std::int64_t b) = 0;
    virtual std::vector<Account> Friends(std::int64_t accountId, int limit) = 0;
    virtual void SetPicture(std::int64_t accountId, const std::string& png) = 0;
    virtual std::optional<std::string> Picture(std::int64_t accountId) = 0;

    virtual std::optional<PlayerProfile> Profile(const std::string& facebookId) = 0;
    // Writes the profile and raises the player's best song scores, in one
    // transaction. With onlyIfAbsent an existing profile stays and nothing is
    // written. Returns whether it was written.
    virtual bool SaveProfile(const PlayerProfile& profile, const std::vector<SongBest>& songs,
                             bool onlyIfAbsent) = 0;
    virtual void RaiseSongScore(std::int32_t songId, const SongScore& score) = 0;
    // Most crowns first, then the highest ranking figure.
    virtual std::vector<PlayerProfile> GlobalRanking(int skip, int limit) = 0;
    virtual std::int64_t CountRankedAbove(std::int64_t totalRanking) = 0;
    virtual std::vector<SongScore> SongRanking(std::int32_t songId, int limit) = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."); nothing, with
// the reason in error, when the address is malformed or the database cannot
// be opened or has a newer schema.
std::unique_ptr<Store> OpenStore(const std::string& url, std::string& error);
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, std::string& error);

}  // namespace vk::server
