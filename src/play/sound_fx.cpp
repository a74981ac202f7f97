/*
 * Plays one-shot effects on one source and looped menu music on another, both subject to the
 * stored sound setting. Menu music is either bgSong, which may still be decoding when it is asked
 * for, or a song preview that arrives by download. Update starts the first once it is ready, and a
 * request counter drops previews that were stopped or replaced while on their way.
 */
#include "play/sound_fx.hpp"

#include "core/song_data_model.hpp"
#include "core/web_request.hpp"
#include "platform/data/preferences.hpp"
#include "platform/engine/log.hpp"
#include "play/game_play_ctrl.hpp"

void SoundFx::Awake() {
    instance = this;
    // Only an object without a parent is marked here; a child lives as long as its parent.
    if (!gameObject()->parent()) vk::DontDestroyOnLoad(gameObject());
    // Leaving first keeps a single subscription if Awake runs again, so a miss sounds once.
    GamePlayCtrl::OnGameMissTile.Leave(this, &SoundFx::PlayMissTile);
    GamePlayCtrl::OnGameMissTile.Join(this, &SoundFx::PlayMissTile);
    // Sound switched off in an earlier run stays off.
    IsEnableSound();
}

void SoundFx::Update() {
    if (!bgSongLoad || !bgSongLoad->done()) return;
    bgSong = bgSongLoad->clip();
    // Dropping the finished load makes this step run once. A source that already has a clip is
    // left alone below, so a preview is not replaced by the menu music.
    bgSongLoad.reset();
    // Asked for while it was decoding: the menu music starts now.
    if (bgWanted_ && sourceBG && !sourceBG->clip()) PlayBGSong(bgSong);
}

void SoundFx::PlaySoundFX(const std::shared_ptr<vk::AudioClip>& clip) {
    if (!isSoundEnabled || !sourceFx) return;
    sourceFx->Stop();
    sourceFx->SetClip(clip);
    sourceFx->Play();
}

void SoundFx::PlayMissTile() {
    PlaySoundFX(missTile);
}

void SoundFx::PlayBGSong(std::shared_ptr<vk::AudioClip> clip) {
    if (!isSoundEnabled || GetStateSongBG() > 0 || !sourceBG) return;
    bgWanted_ = true;
    sourceBG->Stop();
    sourceBG->SetClip(clip ? std::move(clip) : bgSong);
    sourceBG->SetLoop(true);
    sourceBG->Play();
}

void SoundFx::PlayBGSong(const SongDataModel& song) {
    if (!isSoundEnabled) return;
    if (song.urlSongFile.empty()) {
        PlayBGSong(bgSong);
        return;
    }
    // Asking again for the same song neither downloads it twice nor restarts it.
    if (song.id == currentBgSongId) return;
    currentBgSongId = song.id;
    WebRequest* web = WebRequest::instance.get();
    if (!web) {
        vk::Log::Warn("SoundFx: no download service for the preview of song " + std::to_string(song.id));
        return;
    }
    unsigned ticket = ++previewRequest_;
    web->OnRequestSongMp3(
        &song, [](float) {},
        [this, ticket](std::shared_ptr<const WebRequest::RequestResult> result) {
            // Stopped or replaced meanwhile: this preview would play over whatever came next.
            if (!result || ticket != previewRequest_) return;
            if (SoundFx* fx = instance.get()) fx->PlayBGSong(result->request->audioClip);
        },
        "", this);
}

void SoundFx::StopBGSong() {
    // Bumped before the early return, so that a preview still downloading is cancelled even when
    // nothing is playing yet.
    ++previewRequest_;
    bgWanted_ = false;
    if (!sourceBG || !sourceBG->isPlaying()) return;
    // Lets the same song's preview be requested again after the stop.
    currentBgSongId = -1;
    sourceBG->Stop();
}

void SoundFx::ChangeStateBGSong(int state) {
    auto& prefs = vk::Preferences::Instance();
    // Stored before playing, because PlayBGSong reads this value back and refuses to start while
    // it is above 0.
    prefs.SetInt(kBgSongKey, state);
    prefs.Save();
    if (state <= 0)
        PlayBGSong(bgSong);
    else
        StopBGSong();
}

int SoundFx::GetStateSongBG() {
    return vk::Preferences::Instance().GetInt(kBgSongKey, 0);
}

bool SoundFx::IsEnableSound() {
    // A missing setting counts as on; a stored value other than 1 counts as off.
    isSoundEnabled = vk::Preferences::Instance().GetInt(kSoundSettingKey, 1) == 1;
    return isSoundEnabled;
}

void SoundFx::IsEnableSound(bool enabled) {
    if (enabled == isSoundEnabled) return;
    // Set before the call below, since PlayBGSong does nothing while the flag is off.
    isSoundEnabled = enabled;
    auto& prefs = vk::Preferences::Instance();
    prefs.SetInt(kSoundSettingKey, enabled ? 1 : 0);
    prefs.Save();
    if (enabled)
        PlayBGSong(nullptr);
    else
        StopBGSong();
}
