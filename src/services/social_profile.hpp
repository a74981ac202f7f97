/*
 * Shapes that the graph's JSON replies are read into; the friends list also offers its rows by
 * index and count through the list-model interface.
 */
#pragma once
// The social graph's replies: the player's profile and the friends list.
#include <optional>
#include <string>
#include <vector>

#include "platform/data/record.hpp"
#include "services/cloud_models.hpp"

struct SocialProfile : IProfileModel {
    std::string id;
    std::string name;
    std::string email;
    VK_RECORD(SocialProfile, id, name, email)
};

struct SocialProfileFriends : IListProfileModel {
    // Optional, so a missing list can be told from an empty one.
    std::optional<std::vector<SocialProfile>> data;
    const IProfileModel* GetModelAt(int index) const override { return RowAt(data, index); }
    int Count() const override { return RowCount(data); }
    VK_RECORD(SocialProfileFriends, data)
};
