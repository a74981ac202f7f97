#pragma once
// The remote configuration's hand-picked songs per tab.
#include <optional>
#include <string>
#include <vector>

#include "platform/data/record.hpp"

struct TabConfig {
    struct TabInfo {
        std::string name;
        std::vector<int> songIds;
        VK_RECORD(TabInfo, name, songIds)
    };
    std::vector<TabInfo> tabs;

    // The first tab of exactly that name.
    const TabInfo* GetTabInfo(const std::string& name) const {
        for (const TabInfo& t : tabs)
            if (t.name == name) return &t;
        return nullptr;
    }
    VK_RECORD(TabConfig, tabs)
};
