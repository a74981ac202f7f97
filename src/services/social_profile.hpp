#pragma once
// The social graph's profile reply.
#include <string>

#include "platform/data/record.hpp"

struct SocialProfile {
    std::string id;
    std::string name;
    std::string email;
    VK_RECORD(SocialProfile, id, name, email)
};
