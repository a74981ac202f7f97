/*
 * Flips the menu music setting and shows its icon; Refresh takes the state back from SoundFx, so
 * the icon follows the service, not the local flip.
 */
#include "play/bg_song_setting.hpp"

#include "platform/engine/log.hpp"
#include "play/sound_fx.hpp"

void BgSongSetting::OnEnable() {
    Refresh();
}

void BgSongSetting::OnChangeStateTap() {
    state = state == 0 ? 1 : 0;
    if (SoundFx* fx = SoundFx::instance.get())
        fx->ChangeStateBGSong(state);
    else
        vk::Log::Warn("BgSongSetting: no sound service to switch the menu music");
    Refresh();
}

void BgSongSetting::Refresh() {
    state = SoundFx::GetStateSongBG();
    if (img) img->sprite = state > 0 ? off : on;
}
