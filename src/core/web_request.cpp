#include "core/web_request.hpp"

#include <chrono>
#include <system_error>

#include "core/main_thread.hpp"
#include "core/song_data_model.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/options.hpp"
#include "platform/engine/time.hpp"
#include "platform/net/http.hpp"

const std::array<std::pair<std::string_view, std::string_view>, 14> WebRequest::signTable = {{
    {"a", "áàạảãâấầậẩẫăắằặẳẵ"},
    {"A", "ÁÀẠẢÃÂẤẦẬẨẪĂẮẰẶẲẴ"},
    {"e", "éèẹẻẽêếềệểễ"},
    {"E", "ÉÈẸẺẼÊẾỀỆỂỄ"},
    {"o", "óòọỏõôốồộổỗơớờợởỡ"},
    {"O", "ÓÒỌỎÕÔỐỒỘỔỖƠỚỜỢỞỠ"},
    {"u", "úùụủũưứừựửữ"},
    {"U", "ÚÙỤỦŨƯỨỪỰỬỮ"},
    {"i", "íìịỉĩ"},
    {"I", "ÍÌỊỈĨ"},
    {"d", "đ"},
    {"D", "Đ"},
    {"y", "ýỳỵỷỹ"},
    {"Y", "ÝỲỴỶỸ"},
}};

namespace {

bool Alive(const std::shared_ptr<vk::Life>& owner) {
    return !owner || owner->alive;
}

// Decoded off the main thread; `done` is set on the main thread, through
// MainThread, once `clip` is final. The worker reads `bytes` only before
// that, so the main thread may take them back once `done` is set.
struct DecodeJob {
    vk::Bytes bytes;
    std::string name;
    std::shared_ptr<vk::AudioClip> clip;
    bool done = false;
};

}  // namespace

WebRequest::~WebRequest() {
    // A worker still decoding holds only its job; wait so no thread outlives the service.
    for (auto& f : decoders_)
        if (f.valid()) f.wait();
}

void WebRequest::Awake() {
    instance = this;
    if (!gameObject()->parent()) vk::DontDestroyOnLoad(gameObject());
}

std::size_t WebRequest::PendingDecodes() {
    std::erase_if(decoders_, [](std::future<void>& f) {
        return !f.valid() || f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    return decoders_.size();
}

void WebRequest::OnRequestFile(std::string uri, std::string keyLocal, std::string extensition,
                               ProgressCallback OnProgress, ResultCallback OnCompleted, std::string id,
                               const vk::Object* owner) {
    StartCoroutine(IEGetFile(std::move(uri), std::move(keyLocal), std::move(extensition),
                             std::move(OnProgress), std::move(OnCompleted), std::move(id),
                             owner ? owner->life() : nullptr));
}

void WebRequest::OnRequestSongMp3(const SongDataModel* song, ProgressCallback OnProgress,
                                  ResultCallback OnCompleted, std::string id, const vk::Object* owner) {
    if (!song) return;
    std::string key = SongFileKey(*song);
    if (id.empty()) id = key;
    OnRequestFile(song->urlSongFile, key, "mp3", std::move(OnProgress), std::move(OnCompleted), std::move(id),
                  owner);
}

std::string WebRequest::SongFileKey(const SongDataModel& song) {
    return std::to_string(song.id) + "_" + song.songName + "_" + song.author;
}

std::string WebRequest::CombineFileSong(const std::string& key, const std::string& extension) {
    return ValidateFileName(key) + "." + extension;
}

std::string WebRequest::ValidateFileName(const std::string& key) {
    std::string kept;
    for (char c : key)
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) kept.push_back(c);
    return kept;
}

std::filesystem::path WebRequest::GetLocalPath(const std::string& name) {
    return vk::CachePath(name);
}

bool WebRequest::IsFileExist(const std::string& name) {
    if (name.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(GetLocalPath(name), ec);
}

bool WebRequest::SaveFile(const vk::Bytes& bytes, const std::string& name) {
    // Cache files lie directly in the cache folder; a name must not reach outside it.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos) {
        vk::Log::Error("Save file error: not a plain file name: " + name);
        return false;
    }
    std::filesystem::path path = GetLocalPath(name);
    vk::Log::Info(path.string());
    std::string error;
    if (!vk::WriteFileAtomic(path, bytes, &error)) {
        vk::Log::Error("Save file error: " + error);
        return false;
    }
    return true;
}

std::string WebRequest::RemoveSign4VietnameseString(std::string text) {
    for (auto [base, letters] : signTable) {
        // Each marked letter is one UTF-8 sequence: a lead byte and its continuation bytes.
        for (std::size_t i = 0; i < letters.size();) {
            std::size_t n = 1;
            while (i + n < letters.size() && (static_cast<unsigned char>(letters[i + n]) & 0xC0) == 0x80) ++n;
            std::string_view letter = letters.substr(i, n);
            for (std::size_t at = text.find(letter); at != std::string::npos;
                 at = text.find(letter, at + base.size()))
                text.replace(at, letter.size(), base);
            i += n;
        }
    }
    return text;
}

vk::Routine WebRequest::IEGetFile(std::string uri, std::string keyLocal, std::string extensition,
                                  ProgressCallback OnProgress, ResultCallback OnCompleted, std::string id,
                                  std::shared_ptr<vk::Life> owner) {
    const std::string fileLocalName = CombineFileSong(keyLocal, extensition);
    const std::string requestId = id.empty() ? keyLocal : id;
    auto report = [&](float p) {
        if (OnProgress && Alive(owner)) OnProgress(p);
    };
    auto fail = [&](const std::string& why) {
        vk::Log::Info("Error: " + why);
        if (OnCompleted && Alive(owner)) OnCompleted(nullptr);
    };

    auto download = std::make_shared<Download>();
    if (IsFileExist(fileLocalName)) {
        download->fromCache = true;
        std::string error;
        auto bytes = vk::ReadFileBytes(GetLocalPath(fileLocalName), &error);
        if (!bytes) {
            fail(error);
            co_await vk::NextFrame();
            co_return;
        }
        download->bytes = std::move(*bytes);
    } else {
        download->url = uri;
        // The transfer lives while this token does: leaving the routine early abandons it.
        auto token = std::make_unique<vk::Object>();
        auto request = vk::HttpRequest::Get(uri);
        request->SetOwner(token.get()).SetMaxBodyBytes(kMaxBodyBytes).Send();
        const double started = vk::Time::unscaledTime();
        double lastActivity = started, windowStart = started;
        std::size_t received = 0, windowBytes = 0;
        while (!request->isDone()) {
            if (!Alive(owner)) co_return;
            const double now = vk::Time::unscaledTime();
            std::string why;
            if (request->bytes().size() != received) {
                received = request->bytes().size();
                lastActivity = now;
            } else if (now - lastActivity >= kStallSeconds) {
                why = "no data received for " + std::to_string(static_cast<int>(kStallSeconds)) + " s";
            }
            // A trickle would keep the loading screen up for good.
            if (why.empty() && now - windowStart >= kStallSeconds) {
                if (static_cast<double>(received - windowBytes) < kMinBytesPerSecond * (now - windowStart))
                    why = "slower than " + std::to_string(static_cast<int>(kMinBytesPerSecond)) + " bytes/s";
                windowStart = now;
                windowBytes = received;
            }
            if (why.empty() && now - started >= kMaxSeconds)
                why = "not done within " + std::to_string(static_cast<int>(kMaxSeconds)) + " s";
            if (!why.empty()) {
                fail(why + ": " + uri);
                co_await vk::NextFrame();
                co_return;
            }
            report(request->downloadProgress());
            co_await vk::NextFrame();
        }
        if (!Alive(owner)) co_return;
        if (!request->succeeded()) {
            // An error page is no file: nothing is handed over and nothing cached.
            fail(request->error());
            co_await vk::NextFrame();
            co_return;
        }
        download->bytes = request->bytes();
    }

    bool decoded = true;
    if (extensition == "mp3") {
        auto job = std::make_shared<DecodeJob>();
        job->bytes = std::move(download->bytes);
        job->name = fileLocalName;
        PendingDecodes();  // drop finished workers
        decoders_.push_back(std::async(std::launch::async, [job] {
            auto clip = vk::AudioClip::DecodeMp3(job->bytes, job->name);
            MainThread::Do([job, clip] {
                job->clip = clip;
                job->done = true;
            });
        }));
        // On the manual clock a run is to play the same every time: the decode takes its own
        // frame, not as many as the machine's speed gives it.
        if (vk::AppOptions::Get().fixedStep > 0) decoders_.back().wait();
        while (!job->done) {
            if (!Alive(owner)) co_return;
            report(download->fromCache ? 0.0f : 1.0f);
            co_await vk::NextFrame();
        }
        download->bytes = std::move(job->bytes);
        download->audioClip = job->clip;
        decoded = download->audioClip != nullptr;
    } else if (extensition == "png") {
        download->texture = vk::Texture::FromPNG(download->bytes.data(), download->bytes.size());
        decoded = download->texture != nullptr;
    }
    if (!Alive(owner)) co_return;

    report(1.0f);
    if (!Alive(owner)) co_return;
    auto result = std::make_shared<RequestResult>();
    result->request = download;
    result->requestId = requestId;
    if (OnCompleted) OnCompleted(result);
    // A file that does not decode would be served broken from then on.
    if (!download->fromCache) {
        if (decoded)
            SaveFile(download->bytes, fileLocalName);
        else
            vk::Log::Warn("Not cached, the content does not decode as ." + extensition + ": " + uri);
    }
}
