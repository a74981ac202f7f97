#pragma once
// The overlay of the "GamePlay" screen while the song's MIDI file and
// backing track are fetched: one progress bar for both, each file handed to
// the board as it arrives, the play started once both are in, and an error
// group with retry and home when a download fails.
#include <map>
#include <memory>
#include <string>

#include "core/web_request.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

namespace vk {
class Image;
}
struct SongDataModel;

class LoadSongFileCtrl : public vk::Component {
  public:
    vk::GameObject* groupDownLoadError = nullptr;  // holds the retry and home buttons
    vk::Image* fill = nullptr;                     // the progress bar

    std::map<std::string, float> dic_progress;  // "mp3" and "midi": each file's credited share
    bool isMp3Ready = false;
    bool isMidiReady = false;
    bool isMidiSound = false;  // the song has no backing track

    void Start() override;

    void TryDownloadAgain();
    void BackToHome();

    // The downloader's callbacks (public for tests that script a transfer).
    void OnMp3Progress(float progress);
    void OnMidiProgress(float progress);
    void OnMp3Loaded(std::shared_ptr<const WebRequest::RequestResult> result);
    void OnMidiLoaded(std::shared_ptr<const WebRequest::RequestResult> result);

  private:
    void RequestSongFiles(const SongDataModel& song);
    // The built-in copy when the cache could not take it (a folder that cannot be
    // written), else null: the play then uses it straight away.
    const vk::Bytes* SeedCacheFromEmbedded(const std::string& fileName);
    void UpdateProgress(const std::string& key, float progress);
    void TryStartGame();
    void ShowError(bool show);
    vk::Routine DropCachedFile(std::string fileName);

    std::string midiFileName_;
    bool started_ = false;  // a second delivery after the start must not start the play again
};
