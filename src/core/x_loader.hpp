#pragma once
// The keyed file store: named text and byte files in the data folder (text
// optionally enciphered), the files built into the game, and loads by
// download address with the store first. What a load saves lies in the
// cache folder, so an address can never name one of the game's own files.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/files.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

class XLoader : public vk::Component {
public:
    struct Item {
        std::string fileName;  // the name loads find it by
        std::string url;       // kept with the item; nothing reads it
        vk::Bytes data;        // the built-in file's raw bytes
    };

    // Set when the scene is built.
    std::vector<Item> embedItems;

    static inline vk::Ref<XLoader> Instance;
    // The cipher key of enciphered files: the environment's
    // VELKARI_FILE_CIPHER_KEY, else "fileCipherKey" in the data folder's
    // settings.json, else the build's key. Never logged.
    static const std::string& fileCipherKey();
    static void ResetCipherKey();  // read the settings again (tests)

    static std::string ValidateFileName(const std::string& name);
    static std::filesystem::path GetLocalPath(const std::string& name);
    static bool Exists(const std::string& name);
    // Where loads keep a file of that name: the cache folder.
    static std::filesystem::path GetCachePath(const std::string& name);
    static bool CacheExists(const std::string& name);
    static void SaveFile(const std::string& text, const std::string& name, bool encipher);
    static void SaveFile(const vk::Bytes& bytes, const std::string& name);
    static std::optional<vk::Bytes> LoadFile(const std::string& name);
    static std::optional<std::string> LoadFile(const std::string& name, bool decipher);
    // The empty text on any failure.
    static std::string Encrypt(const std::string& text, const std::string& key);
    static std::string Decrypt(const std::string& text, const std::string& key);

    // The data of the first built-in item of that exact name.
    const vk::Bytes* TryGetEmbedData(const std::string& fileName);
    // The cached file, else the built-in item (saved as the cached file on the way).
    std::optional<vk::Bytes> LoadAndCacheEmbedFile(const std::string& fileName);

    using TextDone = std::function<void(const std::string& text, const std::string& source)>;
    using BytesDone = std::function<void(const vk::Bytes& bytes, const std::string& source)>;
    using Error = std::function<void(const std::string& message)>;
    // The store first ("cache"), else one download saved to the store ("online").
    // accept: a text it refuses is neither stored nor handed on (onError gets it).
    using Accept = std::function<bool(const std::string& text)>;
    static void Load(const std::string& path, TextDone onCompleted, Error onError, Accept accept = {});
    static void Load(const std::string& path, BytesDone onCompleted, Error onError);

    // Loads fetch texts (the localization table); a larger reply is refused.
    static constexpr std::size_t kMaxDownloadBytes = std::size_t{10} << 20;
    // One GET; onError gets the transfer's error text.
    vk::Routine Download(std::string address, std::function<void(const vk::Bytes&)> onCompleted, Error onError,
                         float timeoutSeconds);

    void Awake() override;

private:
    template <class Done>
    void LoadCacheOrDownload(const std::string& path, Done onCompleted, Error onError, Accept accept = {});
    std::map<std::string, std::size_t> itemCache;  // index into embedItems
};
