/*
 * Brings in a song's backing track and MIDI file, then starts the play. Start decides whether a
 * backing track is needed, RequestSongFiles tries the built-in copies before the downloader, and
 * each Loaded callback hands its data to GamePlayCtrl and sets its ready flag. Whichever flag
 * comes last lets TryStartGame through, so the files may arrive in either order. A failure leaves
 * the flags alone, so a retry asks only for what is still missing.
 */
#include "play/load_song_file_ctrl.hpp"

#include <filesystem>
#include <system_error>

#include "core/game_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/math.hpp"
#include "platform/gui/graphic.hpp"
#include "play/game_play_ctrl.hpp"
#include "play/sound_fx.hpp"

namespace {

std::shared_ptr<SongDataModel> SessionSong() {
    auto* hub = GameServices::instance.get();
    return hub ? hub->sessionData.song : nullptr;
}

// An empty string counts as blank too, since the search finds nothing in it.
bool IsBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

}  // namespace

void LoadSongFileCtrl::Start() {
    dic_progress = {{"mp3", 0.0f}, {"midi", 0.0f}};
    if (fill) fill->SetFillAmount(0);
    ShowError(false);
    auto song = SessionSong();
    if (!song) {
        vk::Log::Error("LoadSongFileCtrl: no song to load");
        return;
    }
    // Without an address for a backing track there is nothing to wait for, so that half counts as
    // ready at once and only the MIDI file holds back the start.
    isMidiSound = IsBlank(song->urlSongFile);
    if (isMidiSound) isMp3Ready = true;
    RequestSongFiles(*song);
}

void LoadSongFileCtrl::TryDownloadAgain() {
    if (auto song = SessionSong()) RequestSongFiles(*song);
}

void LoadSongFileCtrl::BackToHome() {
    if (auto* hub = GameServices::instance.get()) hub->GoHome();
}

void LoadSongFileCtrl::ShowError(bool show) {
    if (groupDownLoadError) groupDownLoadError->SetActive(show);
}

void LoadSongFileCtrl::RequestSongFiles(const SongDataModel& song) {
    ShowError(false);
    std::string key = WebRequest::SongFileKey(song);
    std::string mp3Name = WebRequest::CombineFileSong(key, "mp3");
    midiFileName_ = WebRequest::CombineFileSong(key, "mid");
    // Seeding comes before any request; a non-null result means the cache did not take the
    // built-in copy, so its bytes are delivered directly below.
    const vk::Bytes* mp3Unsaved = SeedCacheFromEmbedded(mp3Name);
    const vk::Bytes* midiUnsaved = SeedCacheFromEmbedded(midiFileName_);
    // Wraps built-in bytes as a finished download, so they go through the same callbacks as a
    // fetched file. Only the MP3 is decoded to a clip, as OnMidiLoaded takes the raw bytes.
    auto builtIn = [](const vk::Bytes& bytes, const std::string& name, bool mp3) {
        auto download = std::make_shared<WebRequest::Download>();
        download->fromCache = true;
        download->bytes = bytes;
        if (mp3) download->audioClip = vk::AudioClip::DecodeMp3(bytes, name);
        auto result = std::make_shared<WebRequest::RequestResult>();
        result->request = std::move(download);
        result->requestId = name;
        return result;
    };
    if (!isMp3Ready && mp3Unsaved) {
        OnMp3Progress(1);
        OnMp3Loaded(builtIn(*mp3Unsaved, mp3Name, true));
    }
    if (!isMidiReady && midiUnsaved) {
        OnMidiProgress(1);
        OnMidiLoaded(builtIn(*midiUnsaved, midiFileName_, false));
    }

    auto* web = WebRequest::instance.get();
    if (!web) {
        vk::Log::Error("LoadSongFileCtrl: no download service");
        ShowError(true);
        return;
    }
    // The flags are tested again because the built-in deliveries above may have set them.
    if (!isMp3Ready)
        web->OnRequestFile(
            song.urlSongFile, key, "mp3", [this](float p) { OnMp3Progress(p); },
            [this](std::shared_ptr<const WebRequest::RequestResult> r) { OnMp3Loaded(std::move(r)); }, "",
            this);
    if (!isMidiReady)
        web->OnRequestFile(
            song.urlMidiFile, key, "mid", [this](float p) { OnMidiProgress(p); },
            [this](std::shared_ptr<const WebRequest::RequestResult> r) { OnMidiLoaded(std::move(r)); }, "",
            this);
}

const vk::Bytes* LoadSongFileCtrl::SeedCacheFromEmbedded(const std::string& fileName) {
    if (WebRequest::IsFileExist(fileName)) return nullptr;  // a cached file is never overwritten
    auto* hub = GameServices::instance.get();
    if (!hub) return nullptr;
    const vk::Bytes* bytes = hub->TryGetEmbedData(fileName);
    if (!bytes || WebRequest::SaveFile(*bytes, fileName)) return nullptr;
    return bytes;
}

void LoadSongFileCtrl::UpdateProgress(const std::string& key, float progress) {
    auto it = dic_progress.find(key);
    if (it == dic_progress.end()) return;
    // Both files share the bar equally: with two entries, an MP3 progress of 0.6 is a share of
    // 0.3. If 0.2 was credited before, the bar grows by 0.1; adding the gain keeps what the other
    // file has put there.
    float share = vk::Clamp01(progress / static_cast<float>(dic_progress.size()));
    if (share < it->second) return;  // the bar never moves back
    if (fill) fill->SetFillAmount(fill->fillAmount() + (share - it->second));
    it->second = share;
}

void LoadSongFileCtrl::OnMp3Progress(float progress) {
    UpdateProgress("mp3", progress);
}
void LoadSongFileCtrl::OnMidiProgress(float progress) {
    UpdateProgress("midi", progress);
}

void LoadSongFileCtrl::OnMp3Loaded(std::shared_ptr<const WebRequest::RequestResult> result) {
    // A result without a request counts as a failed download and brings up the error group.
    if (!result || !result->request) {
        ShowError(true);
        return;
    }
    if (isMp3Ready) return;  // a retry's second delivery: the board already has it
    auto* ctrl = GamePlayCtrl::instance.get();
    if (!ctrl) {
        vk::Log::Error("LoadSongFileCtrl: no board to hand the backing track to");
        return;
    }
    // The board gets the clip before the flag is set, because TryStartGame may start the play at
    // once.
    ctrl->OnInitSongFile(result->request->audioClip);
    isMp3Ready = true;
    TryStartGame();
}

void LoadSongFileCtrl::OnMidiLoaded(std::shared_ptr<const WebRequest::RequestResult> result) {
    if (!result || !result->request) {
        ShowError(true);
        return;
    }
    if (isMidiReady) return;
    auto* ctrl = GamePlayCtrl::instance.get();
    auto song = SessionSong();
    if (!ctrl || !song) {
        vk::Log::Error("LoadSongFileCtrl: no board or no song for the MIDI file");
        return;
    }
    // When the board refuses the bytes, isMidiReady stays false, so a retry requests the MIDI file
    // again.
    if (!ctrl->OnInitMidiFile(result->request->bytes, song->tickPerTile, isMidiSound)) {
        // A broken cached copy would fail every retry: drop it so the retry downloads again.
        vk::Log::Warn("The MIDI file " + midiFileName_ + " does not read; its cached copy is removed");
        StartCoroutine(DropCachedFile(midiFileName_));
        ShowError(true);
        return;
    }
    isMidiReady = true;
    TryStartGame();
}

// The name is taken by value so that the coroutine holds its own copy across the wait. Removal
// reports through ec, so a file that cannot be removed does not throw.
vk::Routine LoadSongFileCtrl::DropCachedFile(std::string fileName) {
    std::error_code ec;
    std::filesystem::remove(WebRequest::GetLocalPath(fileName), ec);
    // The downloader writes its cache file after our callback returns.
    co_await vk::NextFrame();
    std::filesystem::remove(WebRequest::GetLocalPath(fileName), ec);
}

void LoadSongFileCtrl::TryStartGame() {
    if (!isMp3Ready || !isMidiReady || started_) return;
    started_ = true;
    // The shares may not add up to a full bar: without a backing track, the MIDI file alone
    // reaches only half.
    if (fill) fill->SetFillAmount(1);
    if (auto* ctrl = GamePlayCtrl::instance.get()) ctrl->OnGamePlayStart();
    gameObject()->SetActive(false);
    if (auto* fx = SoundFx::instance.get()) fx->StopBGSong();
}
