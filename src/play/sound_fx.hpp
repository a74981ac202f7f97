#pragma once
// Sound effects and menu music, and the two stored sound preferences. Kept
// across scene changes; the last one created is the instance.
#include <memory>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/object.hpp"

struct SongDataModel;

class SoundFx : public vk::Component {
  public:
    static constexpr const char* kSoundSettingKey = "SOUND_SETTING_OPT";  // 1 on, else off
    static constexpr const char* kBgSongKey = "CACHING_BG_SONG";          // > 0: menu music off

    static inline vk::Ref<SoundFx> instance;
    // The sound setting as last read or set.
    static inline bool isSoundEnabled = true;

    // Scene values.
    vk::Ref<vk::AudioSource> sourceFx;
    vk::Ref<vk::AudioSource> sourceBG;
    std::shared_ptr<vk::AudioClip> missTile;
    std::shared_ptr<vk::AudioClip> bgSong;
    // The menu music still decoding; bgSong once it is done, and played then if it was asked for.
    std::shared_ptr<vk::ClipLoad> bgSongLoad;

    int currentBgSongId = 0;  // the song whose preview was requested last; -1 once stopped

    void Awake() override;
    void Update() override;

    void PlaySoundFX(const std::shared_ptr<vk::AudioClip>& clip);
    // Looped menu music; a null clip plays bgSong.
    void PlayBGSong(std::shared_ptr<vk::AudioClip> clip);
    // The song's backing track as menu music, downloaded (or read from the cache).
    void PlayBGSong(const SongDataModel& song);
    void StopBGSong();
    void ChangeStateBGSong(int state);
    static int GetStateSongBG();

    // Reads the stored setting into isSoundEnabled.
    bool IsEnableSound();
    void IsEnableSound(bool enabled);

  private:
    void PlayMissTile();
    // Bumped by each preview request and each stop, so only the newest preview
    // may still start once its download arrives.
    unsigned previewRequest_ = 0;
    bool bgWanted_ = false;  // menu music asked for and not stopped since
};
