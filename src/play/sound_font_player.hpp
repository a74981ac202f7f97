#pragma once
// Sounds a tapped tile's notes from the built-in piano samples ("Piano/{n}")
// on a fixed pool of voices. Songs with a backing track carry no notes, so
// the player stays silent for them.
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/object.hpp"
#include "play/note_groups.hpp"

class TileData;

class SoundFontPlayer : public vk::Component {
  public:
    int maxPool = 16;
    std::vector<vk::AudioSource*> aus;  // children of this object, in pool order
    // Per song; an entry without a clip is a pitch that has no sample.
    std::map<int, std::shared_ptr<vk::AudioClip>> dic_clip;

    void Awake() override;
    void OnDestroy() override;

    void LoadNoteClips(const NoteGroupList& groups);
    void PlayTileNotes(TileData* tile);
    // The notes of one group, as a tap on its tile plays them.
    void PlayGroupNotes(const NoteGroup& group);

  private:
    static std::map<std::filesystem::path, std::shared_ptr<vk::AudioClip>>& LastSongSamples();
    void PlayNote(int note, float volume, float delay);
};
