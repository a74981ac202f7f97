#include "core/x_loader.hpp"

#include "core/x_reader.hpp"
#include "platform/data/cipher.hpp"
#include "platform/data/settings.hpp"
#include "platform/engine/log.hpp"
#include "platform/net/http.hpp"

namespace {
std::optional<std::string>& CipherKeyCache() {
    static std::optional<std::string> key;
    return key;
}
}  // namespace

const std::string& XLoader::fileCipherKey() {
    auto& cache = CipherKeyCache();
    if (!cache) cache = vk::Settings::Get("fileCipherKey", "VELKARI_FILE_CIPHER_KEY", vk::Cipher::FileKey());
    return *cache;
}

void XLoader::ResetCipherKey() { CipherKeyCache().reset(); }

std::string XLoader::ValidateFileName(const std::string& name) {
    std::string s = XReader::Trim(name);
    if (s.empty()) return s;
    std::string kept;
    for (char c : s) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '?' ||
                  c == '_';
        if (ok) kept.push_back(c);
    }
    kept = XReader::Trim(kept);
    for (char& c : kept)
        if (c == '?') c = '_';
    // "." and ".." would name the folder or its parent.
    if (kept == "." || kept == "..") return {};
    return kept;
}

std::filesystem::path XLoader::GetLocalPath(const std::string& name) { return vk::DataPath(ValidateFileName(name)); }

bool XLoader::Exists(const std::string& name) {
    std::string clean = ValidateFileName(name);
    if (clean.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(vk::DataPath(clean), ec);
}

std::filesystem::path XLoader::GetCachePath(const std::string& name) {
    return vk::CachePath(ValidateFileName(name));
}

bool XLoader::CacheExists(const std::string& name) {
    std::string clean = ValidateFileName(name);
    if (clean.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(vk::CachePath(clean), ec);
}

namespace {
void SaveCached(const vk::Bytes& bytes, const std::string& name) {
    std::string clean = XLoader::ValidateFileName(name);
    std::string error;
    if (clean.empty())
        vk::Log::Error("Save file error: the file name is empty");
    else if (!vk::WriteFileAtomic(vk::CachePath(clean), bytes, &error))
        vk::Log::Error("Save file error: " + error);
}
}  // namespace

void XLoader::SaveFile(const std::string& text, const std::string& name, bool encipher) {
    std::string clean = ValidateFileName(name);
    if (clean.empty()) {
        vk::Log::Error("Save file error: the file name is empty");
        return;
    }
    std::string data = encipher ? Encrypt(text, fileCipherKey()) : text;
    std::string error;
    if (!vk::WriteFileAtomic(vk::DataPath(clean), data, &error)) vk::Log::Error("Save file error: " + error);
}

void XLoader::SaveFile(const vk::Bytes& bytes, const std::string& name) {
    std::string clean = ValidateFileName(name);
    if (clean.empty()) {
        vk::Log::Error("Save file error: the file name is empty");
        return;
    }
    std::string error;
    if (!vk::WriteFileAtomic(vk::DataPath(clean), bytes, &error)) vk::Log::Error("Save file error: " + error);
}

std::optional<vk::Bytes> XLoader::LoadFile(const std::string& name) {
    std::string clean = ValidateFileName(name);
    if (clean.empty()) {
        vk::Log::Info("-----> LoadFile error: the file name is empty");
        return std::nullopt;
    }
    std::string error;
    auto bytes = vk::ReadFileBytes(vk::DataPath(clean), &error);
    if (!bytes) vk::Log::Info("-----> LoadFile error: " + error);
    return bytes;
}

std::optional<std::string> XLoader::LoadFile(const std::string& name, bool decipher) {
    auto bytes = LoadFile(name);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    return decipher ? Decrypt(text, fileCipherKey()) : text;
}

std::string XLoader::Encrypt(const std::string& text, const std::string& key) {
    return vk::Cipher::Encrypt(text, key).value_or(std::string());
}

std::string XLoader::Decrypt(const std::string& text, const std::string& key) {
    return vk::Cipher::Decrypt(text, key).value_or(std::string());
}

void XLoader::Awake() { Instance = this; }

const vk::Bytes* XLoader::TryGetEmbedData(const std::string& fileName) {
    // Indexes, not pointers: the scene may still change the list after a lookup.
    if (auto it = itemCache.find(fileName); it != itemCache.end() && it->second < embedItems.size() &&
                                            embedItems[it->second].fileName == fileName)
        return &embedItems[it->second].data;
    for (std::size_t i = 0; i < embedItems.size(); ++i) {
        if (embedItems[i].fileName == fileName) {
            itemCache[fileName] = i;
            return &embedItems[i].data;
        }
    }
    return nullptr;
}

std::optional<vk::Bytes> XLoader::LoadAndCacheEmbedFile(const std::string& fileName) {
    if (CacheExists(fileName)) {
        std::string error;
        if (auto bytes = vk::ReadFileBytes(GetCachePath(fileName), &error)) return bytes;
        vk::Log::Info("-----> LoadFile error: " + error);
    }
    if (const vk::Bytes* data = TryGetEmbedData(fileName)) {
        SaveCached(*data, fileName);
        return *data;
    }
    return std::nullopt;
}

vk::Routine XLoader::Download(std::string address, std::function<void(const vk::Bytes&)> onCompleted, Error onError,
                              float timeoutSeconds) {
    auto request = vk::HttpRequest::Get(address);
    request->SetTimeout(timeoutSeconds).SetMaxBodyBytes(kMaxDownloadBytes).SetOwner(this).Send();
    co_await *request;
    if (!request->succeeded()) {
        if (onError) onError(request->error());
        co_return;
    }
    if (onCompleted) onCompleted(request->bytes());
}

template <class Done>
void XLoader::LoadCacheOrDownload(const std::string& path, Done onCompleted, Error onError, Accept accept) {
    if (path.empty()) {
        if (onError) onError("Path is empty!");
        return;
    }
    std::string fileName = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (fileName.empty()) {
        if (onError) onError("File name is empty!");
        return;
    }
    if (auto bytes = LoadAndCacheEmbedFile(fileName)) {
        if (accept && !accept(std::string(bytes->begin(), bytes->end()))) {
            if (onError) onError("Stored file refused: " + fileName);
            return;
        }
        if (onCompleted) {
            if constexpr (std::is_same_v<Done, TextDone>)
                onCompleted(std::string(bytes->begin(), bytes->end()), "cache");
            else
                onCompleted(*bytes, "cache");
        }
        return;
    }
    StartCoroutine(Download(
        path,
        [path, fileName, onCompleted, onError, accept](const vk::Bytes& bytes) {
            // An empty body is no file: saving it would serve nothing from then on.
            if (bytes.empty()) {
                if (onError) onError("Download file error: result is null!\n" + path);
                return;
            }
            if (accept && !accept(std::string(bytes.begin(), bytes.end()))) {
                if (onError) onError("Download file refused:\n" + path);
                return;
            }
            SaveCached(bytes, fileName);
            if (onCompleted) {
                if constexpr (std::is_same_v<Done, TextDone>)
                    onCompleted(std::string(bytes.begin(), bytes.end()), "online");
                else
                    onCompleted(bytes, "online");
            }
        },
        [path, onError](const std::string& reason) {
            if (onError) onError("Download file error:" + (reason.empty() ? "" : " " + reason) + "\n" + path);
        },
        5.0f));
}

void XLoader::Load(const std::string& path, TextDone onCompleted, Error onError, Accept accept) {
    XLoader* self = Instance.get();
    if (!self) {
        if (onError) onError("Instance is null!");
        return;
    }
    self->LoadCacheOrDownload(path, std::move(onCompleted), std::move(onError), std::move(accept));
}

void XLoader::Load(const std::string& path, BytesDone onCompleted, Error onError) {
    XLoader* self = Instance.get();
    if (!self) {
        if (onError) onError("Instance is null!");
        return;
    }
    self->LoadCacheOrDownload(path, std::move(onCompleted), std::move(onError));
}
