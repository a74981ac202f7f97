/*
 * Runs the settings, rating and song list popups. Opening one fills its view from the current
 * settings or from the data passed in, and a rating tap or a chosen song closes it.
 */
#include "ui/menu_popups.hpp"

#include <string>
#include <utility>

#include "core/game_services.hpp"
#include "platform/data/device.hpp"
#include "platform/data/preferences.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/text.hpp"
#include "play/sound_fx.hpp"
#include "ui/item_song.hpp"
#include "ui/song_lists.hpp"

void SettingPopup::OnActived(const vk::Data&) {
    if (versionText) {
        std::string text = "v";
        text += vk::Device::VersionText();
        versionText->text = std::move(text);
    }
    // Set without notifying, so that showing the stored state does not come back as a user's
    // toggle.
    if (soundToggle)
        if (SoundFx* fx = SoundFx::instance.get()) soundToggle->SetIsOnWithoutNotify(fx->IsEnableSound());
}

void SettingPopup::OnToggleSoundClicked(bool on) {
    if (SoundFx* fx = SoundFx::instance.get()) fx->IsEnableSound(on);
}

void SettingPopup::OnRateClicked() { vk::Device::OpenUrl(GameConstant::STORE_LINK); }
void SettingPopup::OnPrivacyClicked() { vk::Device::OpenUrl(GameConstant::PRIVACY_LINK); }
void SettingPopup::OnTermClicked() { vk::Device::OpenUrl(GameConstant::TERMS_LINK); }

void RatePopUp::RateTap() {
    vk::Device::OpenUrl(GameConstant::STORE_LINK);
    auto& prefs = vk::Preferences::Instance();
    // Written and saved before closing; LateTap leaves the key untouched.
    prefs.SetInt(SonglistScreen::KeyRate, 1);
    prefs.Save();
    OnClose();
}

void RatePopUp::LateTap() { OnClose(); }

void SongListPopup::OnActived(const vk::Data& data) {
    const SongList* list = vk::DataAs<SongList>(data);
    SongScrollView* view = songScrollView.get();
    if (!list || !view) return;
    view->Init(*list);
    // Leaving first keeps a single subscription when the popup is activated again, so one choice
    // closes it once.
    view->OnPlayGame.Leave(this, &SongListPopup::OnSongChosen);
    view->OnPlayGame.Join(this, &SongListPopup::OnSongChosen);
}

void SongListPopup::OnSongChosen(ItemSongGUI*) { OnClose(); }
