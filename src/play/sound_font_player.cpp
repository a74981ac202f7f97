/*
 * Plays the notes of tapped tiles on a pool of audio sources. When a song's notes are parsed,
 * LoadNoteClips fills a table from pitch to clip; a tap then goes through PlayTileNotes and
 * PlayGroupNotes to PlayNote, which looks the pitch up there and picks a voice. A note whose pitch
 * is not in the table, or has no clip, is silent, so the clips have to be loaded before the first
 * tap.
 */
#include "play/sound_font_player.hpp"

#include <bitset>
#include <cmath>
#include <string>

#include "platform/data/resources.hpp"

#include "platform/engine/random.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/tile_bonus.hpp"
#include "play/tile_data.hpp"

namespace {
// Speed 1 stands in when there is no play controller, which also keeps the division in
// PlayGroupNotes harmless.
float LoopSpeed() {
    auto* ctrl = GamePlayCtrl::instance.get();
    return ctrl ? ctrl->speedAddToLoop : 1.0f;
}
}  // namespace

void SoundFontPlayer::Awake() {
    aus.clear();
    for (int i = 0; i < maxPool; ++i) {
        auto* go = vk::CreateObject(std::to_string(i), gameObject());
        go->transform.localPosition = vk::Vec3::zero();
        go->transform.localScale = vk::Vec3::one();
        auto* voice = go->AddComponent<vk::AudioSource>();
        voice->playOnAwake = false;
        voice->SetLoop(false);
        aus.push_back(voice);
    }
    // Both subscriptions are paired with the Leave calls in OnDestroy, so neither event calls a
    // destroyed player.
    TileData::OnTileTapped.Join(this, &SoundFontPlayer::PlayTileNotes);
    GamePlayCtrl::OnNoteParsed.Join(this, &SoundFontPlayer::LoadNoteClips);
}

void SoundFontPlayer::OnDestroy() {
    TileData::OnTileTapped.Leave(this, &SoundFontPlayer::PlayTileNotes);
    GamePlayCtrl::OnNoteParsed.Leave(this, &SoundFontPlayer::LoadNoteClips);
}

void SoundFontPlayer::LoadNoteClips(const NoteGroupList& groups) {
    // A long song has many notes but few pitches: find those first.
    std::bitset<256> pitches;
    for (const auto& group : groups) {
        if (!group || !group->notes) continue;
        for (const auto& note : *group->notes) {
            if (note) pitches.set(note->pitch);
        }
    }
    // Clips never change, so a pitch the last song had is not read and decoded
    // again, even by the player of a new play screen: the last song's clips are
    // kept by sample file for the program's run.
    std::map<std::filesystem::path, std::shared_ptr<vk::AudioClip>> last;
    // The swap empties the shared store, which is then refilled with this song's clips alone.
    // Clips that only the last song used are let go when this map ends, so the store does not grow
    // from song to song.
    last.swap(LastSongSamples());
    dic_clip.clear();
    for (int pitch = 0; pitch < 256; ++pitch) {
        if (!pitches[static_cast<size_t>(pitch)]) continue;
        std::shared_ptr<vk::AudioClip> clip;
        // A pitch without a sample file still gets an entry below, with a null clip that PlayNote
        // skips.
        if (auto file = vk::ResolveResource("Piano/" + std::to_string(pitch))) {
            auto kept = last.find(*file);
            clip = kept != last.end() ? kept->second : vk::AudioClip::LoadFile(*file);
            LastSongSamples().emplace(*file, clip);
        }
        dic_clip.emplace(pitch, std::move(clip));
    }
}

// One store for all players, made on first use.
std::map<std::filesystem::path, std::shared_ptr<vk::AudioClip>>& SoundFontPlayer::LastSongSamples() {
    static std::map<std::filesystem::path, std::shared_ptr<vk::AudioClip>> samples;
    return samples;
}

void SoundFontPlayer::PlayTileNotes(TileData* tile) {
    // The bonus tile carries its neighbour's group: that tile sounds the notes, not the diamond.
    if (tile && tile->noteData && !dynamic_cast<TileBonus*>(tile)) PlayGroupNotes(*tile->noteData);
}

void SoundFontPlayer::PlayGroupNotes(const NoteGroup& group) {
    if (!group.notes || group.notes->empty()) return;
    float speed = LoopSpeed();
    for (const auto& note : *group.notes) {
        if (!note) continue;
        // Chord notes keep their spacing, shortened as the song speeds up: a note at 2.5 s in a
        // group at 2.0 s sounds 0.4 s after the tap at speed 1.25.
        PlayNote(note->pitch, note->volume, std::fabs(note->timeAppear - group.timeAppearGroup) / speed);
    }
}

void SoundFontPlayer::PlayNote(int note, float volume, float delay) {
    auto it = dic_clip.find(note);
    if (it == dic_clip.end() || !it->second || aus.empty()) return;
    vk::AudioSource* voice = nullptr;
    for (auto* v : aus)
        if (!v->isPlaying()) {
            voice = v;
            break;
        }
    // With every voice busy, a random one is cut off, so a new note is sounded rather than
    // dropped.
    if (!voice) voice = aus[vk::Random::Range(0, static_cast<int>(aus.size()))];
    if (voice->isPlaying()) voice->Stop();
    voice->SetVolume(volume);
    voice->SetClip(it->second);
    // The sample is sped up by the same factor that shortens the delays.
    voice->SetPitch(LoopSpeed());
    if (delay <= 0.001f)
        voice->Play();
    else
        voice->PlayDelayed(delay);
}
