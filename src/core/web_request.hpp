#pragma once
// Cached downloads: songs' MP3 and MIDI files and profile pictures, kept in
// the data folder's cache folder so the next request for the same key is
// served locally.
//
// Requests are routines of the service, stepped each frame on the main
// thread. MP3 bytes are decoded on a worker thread and handed back through
// MainThread, so a scene holding the service also needs a MainThread.
#include <array>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"
#include "platform/render/texture.hpp"

struct SongDataModel;

class WebRequest : public vk::Component {
  public:
    // What one request received, and what it decoded to for its extension.
    struct Download {
        std::string url;         // the address fetched; empty for a cache hit
        bool fromCache = false;  // read from the media cache, no transfer
        vk::Bytes bytes;
        std::shared_ptr<vk::AudioClip> audioClip;  // "mp3"; null when the bytes do not decode
        vk::TexturePtr texture;                    // "png"; null when the bytes do not decode
    };
    struct RequestResult {
        std::shared_ptr<const Download> request;
        std::string requestId;
    };
    using ProgressCallback = std::function<void(float progress)>;
    // Receives null when the request failed.
    using ResultCallback = std::function<void(std::shared_ptr<const RequestResult> result)>;

    static inline vk::Ref<WebRequest> instance;
    // Rows of {base letter, the marked letters it replaces}, in the order they apply.
    static const std::array<std::pair<std::string_view, std::string_view>, 14> signTable;
    // A transfer that receives no bytes for this long (unscaled seconds) fails,
    // as does one slower than kMinBytesPerSecond over any such stretch, or
    // one still running after kMaxSeconds.
    static constexpr double kStallSeconds = 30.0;
    static constexpr double kMinBytesPerSecond = 1024;
    static constexpr double kMaxSeconds = 300;
    // No song or picture is larger.
    static constexpr std::size_t kMaxBodyBytes = std::size_t{50} << 20;

    ~WebRequest() override;
    void Awake() override;

    // Serves the cache file of keyLocal and extensition, else downloads uri
    // (http and https only). OnProgress gets 0..1 every frame while running
    // and 1 on success; OnCompleted gets one result, or null on failure.
    // Once owner (when given) is destroyed neither callback runs again.
    void OnRequestFile(std::string uri, std::string keyLocal, std::string extensition,
                       ProgressCallback OnProgress, ResultCallback OnCompleted, std::string id,
                       const vk::Object* owner = nullptr);
    // The song's backing track under "<id>_<songName>_<author>"; no song: nothing.
    void OnRequestSongMp3(const SongDataModel* song, ProgressCallback OnProgress, ResultCallback OnCompleted,
                          std::string id, const vk::Object* owner = nullptr);

    static std::string SongFileKey(const SongDataModel& song);
    static std::string CombineFileSong(const std::string& key, const std::string& extension);
    // Only the ASCII letters and digits of the key.
    static std::string ValidateFileName(const std::string& key);
    static std::filesystem::path GetLocalPath(const std::string& name);
    static bool IsFileExist(const std::string& name);
    // Atomic; false (logged) when the name is not a plain file name or the write fails.
    static bool SaveFile(const vk::Bytes& bytes, const std::string& name);
    static std::string RemoveSign4VietnameseString(std::string text);

    // Worker decodes still running (tests).
    std::size_t PendingDecodes();

  private:
    vk::Routine IEGetFile(std::string uri, std::string keyLocal, std::string extensition,
                          ProgressCallback OnProgress, ResultCallback OnCompleted, std::string id,
                          std::shared_ptr<vk::Life> owner);
    std::vector<std::future<void>> decoders_;
};
