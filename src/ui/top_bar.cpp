/*
 * Keeps the top bar's counters in step with the player's profile. While enabled, a counter listens
 * for profile changes and rewrites its label through the virtual UpdateCounter; the level counter
 * adds a fill image to that. Without a profile, what is shown stays.
 */
#include "ui/top_bar.hpp"

#include <cmath>
#include <string>

#include "core/game_services.hpp"
#include "core/user_data_helper.hpp"
#include "platform/engine/log.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/text.hpp"

namespace {
const UserDataModel* Profile() {
    auto* helper = UserDataHelper::instance.get();
    return helper ? helper->user_data.get() : nullptr;
}
}  // namespace

void TopBarElement::OnEnable() {
    // Refreshed before joining, since changes made while disabled were not heard.
    UpdateCounter();
    // The virtual call: a level counter's own refresh runs on every change.
    profileToken_ = GameServices::OnGameProfileChange.Join(this, [this] { UpdateCounter(); });
}

void TopBarElement::OnDisable() {
    GameServices::OnGameProfileChange.Leave(profileToken_);
    profileToken_ = 0;
}

void TopBarElement::UpdateCounter() {
    vk::Text* label = typeValueText.get();
    const UserDataModel* p = Profile();
    if (!label || !p) return;
    switch (eType) {
        case ElementType::Level:
            // The level carries its progress as a fraction: 7.6 prints as "LV. 7", and the cast
            // avoids printed decimals.
            label->text = "LV. " + std::to_string(static_cast<long long>(std::floor(p->TranslateEXPToLevel())));
            break;
        case ElementType::Diamond:
            label->text = std::to_string(p->diamond);
            break;
        case ElementType::Tile:
            label->text = std::to_string(p->total_tile);
            break;
        case ElementType::FreeRevive:
            label->text = std::to_string(p->total_free_revive);
            break;
        // Life has no case, so its label is emptied.
        default:
            label->text.clear();
            break;
    }
}

void TopBarLevel::UpdateCounter() {
    TopBarElement::UpdateCounter();
    const UserDataModel* p = Profile();
    if (!p || !fillImg) return;
    float level = p->TranslateEXPToLevel();
    // Only the fraction fills the bar: level 3.25 gives 0.25, an exact 4 gives an empty bar.
    fillImg->SetFillAmount(level - std::floor(level));
}

void TopBarLevel::OnElementClicked() { vk::Log::Info("OnElementClicked!"); }
