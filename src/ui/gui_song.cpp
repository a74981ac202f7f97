/*
 * Writes the song caption and the player's best score whenever the object is enabled, and hides
 * the object when the start-tile event arrives. OnEnable reads the session's song and the profile,
 * fills the labels and joins the event, which OnDisable leaves again.
 */
#include "ui/gui_song.hpp"

#include <string>

#include "core/game_services.hpp"
#include "core/localization.hpp"
#include "core/user_data_helper.hpp"
#include "play/tile_data.hpp"
#include "ui/scroll_text.hpp"

void GUISong::OnEnable() {
    auto* hub = GameServices::instance.get();
    const SongDataModel* song = hub ? hub->sessionData.song.get() : nullptr;
    std::string name = FormatText(Localization::Get("19", "SONG: {0}"), {song ? song->songName : ""});
    // The scrolling text takes precedence; the plain label is written directly when there is no
    // scroller.
    if (ScrollText* scroll = songNameScroll.get())
        scroll->SetText(name);
    else if (vk::Text* label = songNameUI.get())
        label->text = name;
    // Stays 0 without a song, without a profile, or when the song has no record of play.
    int best = 0;
    auto* profile = UserDataHelper::instance.get();
    if (song && profile && profile->user_data)
        if (const UserDataSong* played = std::as_const(*profile->user_data).GetSongPlayed(song->id))
            best = played->score;
    if (vk::Text* label = highScoreUI.get())
        label->text = FormatText(Localization::Get("17", "BEST: {0}"), {std::to_string(best)});
    TileData::OnTileStartUp.Join(this, &GUISong::HideBanner);
    if (bg) bg->SetActive(true);
    if (songNameUI) songNameUI->gameObject()->SetActive(true);
    if (highScoreUI) highScoreUI->gameObject()->SetActive(true);
}

void GUISong::OnDisable() {
    TileData::OnTileStartUp.Leave(this, &GUISong::HideBanner);
}

void GUISong::HideBanner() {
    gameObject()->SetActive(false);
}
