#pragma once
// The back end's reply records and the two small interfaces the leaderboard
// lists show their rows through. JSON keys are the field names.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/user_data_model.hpp"
#include "platform/data/record.hpp"

// A record a leaderboard row can show; rows test which one they hold.
class IProfileModel {
  public:
    virtual ~IProfileModel() = default;
};

class IListProfileModel {
  public:
    virtual ~IListProfileModel() = default;
    // Null for a negative index, a missing list or an index past the end.
    virtual const IProfileModel* GetModelAt(int index) const = 0;
    virtual int Count() const = 0;
};

// GetModelAt and Count over an optional list.
template <class Row>
const IProfileModel* RowAt(const std::optional<std::vector<Row>>& rows, int index) {
    if (!rows || index < 0 || index >= static_cast<int>(rows->size())) return nullptr;
    return &(*rows)[static_cast<std::size_t>(index)];
}
template <class Row>
int RowCount(const std::optional<std::vector<Row>>& rows) {
    return rows ? static_cast<int>(rows->size()) : 0;
}

struct CloudDataModel {
    std::int32_t result_code = 0;
    std::string extra;
    bool is_new = false;
    std::int64_t server_time = 0;
    VK_RECORD(CloudDataModel, result_code, extra, is_new, server_time)
};

struct CloudLoginModel : CloudDataModel {
    UserDataModel data;
    VK_RECORD(CloudLoginModel, result_code, extra, is_new, server_time, data)
};

struct GlobalPlayerModel : IProfileModel {
    std::int64_t exp = 0;
    std::int64_t total_ranking = 0;
    std::int32_t total_crown = 0;
    std::int64_t total_star = 0;
    std::string facebook_id;
    std::string facebook_name;
    std::string country;
    std::int32_t isVip = 0;
    VK_RECORD(GlobalPlayerModel, exp, total_ranking, total_crown, total_star, facebook_id, facebook_name, country,
              isVip)
};

struct EachSongPlayerModel : IProfileModel {
    std::int64_t exp = 0;
    std::string facebook_id;
    std::string facebook_name;
    std::int32_t score = 0;
    std::int32_t isVip = 0;
    VK_RECORD(EachSongPlayerModel, exp, facebook_id, facebook_name, score, isVip)
};

struct CloudLeaderboard : CloudDataModel, IListProfileModel {
    std::int32_t index_me = -1;  // the player's place; -1 when the reply has none
    std::optional<std::vector<GlobalPlayerModel>> data;
    const IProfileModel* GetModelAt(int index) const override { return RowAt(data, index); }
    int Count() const override { return RowCount(data); }
    VK_RECORD(CloudLeaderboard, result_code, extra, is_new, server_time, index_me, data)
};

struct CloudEachSongLeaderboard : CloudDataModel, IListProfileModel {
    std::optional<std::vector<EachSongPlayerModel>> data;
    const IProfileModel* GetModelAt(int index) const override { return RowAt(data, index); }
    int Count() const override { return RowCount(data); }
    VK_RECORD(CloudEachSongLeaderboard, result_code, extra, is_new, server_time, data)
};
