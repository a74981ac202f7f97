/*
 * Shows a level on one of two bars, hiding the other, and sets each icon lit or unlit so that
 * nothing remains from an earlier level.
 */
#include "ui/star_crown_layout.hpp"

void StarCrowState::ShowState(int n) {
    for (std::size_t i = 0; i < rdr.size(); ++i)
        if (vk::Image* icon = rdr[i].get()) icon->sprite = static_cast<int>(i) < n ? sActive : sInactive;
}

void StarCrownLayout::ShowStar(int level) {
    gameObject()->SetActive(true);
    if (StarCrowState* crowns = crownBar.get()) crowns->gameObject()->SetActive(level > 3);
    if (StarCrowState* stars = starBar.get()) stars->gameObject()->SetActive(level < 4);
    if (level < 4) {
        if (StarCrowState* stars = starBar.get()) stars->ShowState(level);
    } else if (StarCrowState* crowns = crownBar.get()) {
        // Level 4 lights one crown and level 6 three.
        crowns->ShowState(level - 3);
    }
}

void StarCrownLayout::HideStarBar() {
    gameObject()->SetActive(false);
}
