/*
 * Checks how XLoader cleans names, stores plain and enciphered text, and loads files from its
 * cache, from built-in items or from a server. The fixture gives the loader a temporary data
 * folder and resets the shared cipher key around each test. Loads finish through callbacks, some
 * during the call and others while frames are pumped. Key changes need a reset first, because the
 * key in use is kept between calls.
 */
#include "core/x_loader.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "platform/data/files.hpp"
#include "platform/net/http.hpp"
#include "platform/net/loopback_server.hpp"
#include "support/http_server.hpp"
#include "support/test_support.hpp"

namespace {

// Keeps the key and the data folder from leaking between tests, as both are set through static or
// global functions and not on the loader.
class XLoaderTest : public vktest::EngineTest {
protected:
    XLoaderTest() {
        vk::SetDataDir(dir.path());
        // Follows the change of folder, so the next use of the key looks for settings.json in this
        // test's folder.
        XLoader::ResetCipherKey();
        loader = vk::CreateObject("XLoader")->AddComponent<XLoader>();
    }
    ~XLoaderTest() override { XLoader::ResetCipherKey(); }
    // Frames until done() or a bounded count, letting the loopback transfer run.
    template <class F>
    void PumpUntil(F done) {
        // Returns without a word when 400 rounds were not enough, so the caller has to check its
        // own result afterwards.
        for (int i = 0; i < 400 && !done(); ++i) {
            vk::HttpRequest::WaitForActivity(5);
            Frame();
        }
    }
    vktest::TempDir dir;
    XLoader* loader;
};

struct NameCase {
    const char* in;
    const char* out;
};

TEST(XLoaderNames, ValidateFileNameCleansAndRejects) {
    // A question mark turns into an underscore, while spaces, slashes, "=", "&" and non-ASCII
    // letters vanish: "song.mid?v=2&x=1" gives "song.mid_v2x1". Dots stay, so a result of "." or
    // ".." would name a folder; those become empty, which callers treat as no name.
    const NameCase cases[] = {
        {"  my file?.txt = ", "myfile_.txt"},
        {" = = ", ""},
        {"remote_config.txt", "remote_config.txt"},
        {"song.mid?v=2&x=1", "song.mid_v2x1"},
        {"../../etc/passwd", "....etcpasswd"},
        {"..", ""},
        {".", ""},
        {" . ", ""},
        {"a/b\\c", "abc"},
        {"Für Elise", "FrElise"},
    };
    for (const auto& c : cases) EXPECT_EQ(XLoader::ValidateFileName(c.in), c.out) << c.in;
}

TEST_F(XLoaderTest, EncipheredTextRoundTripsAndGarbageGivesEmptyText) {
    const std::string text = "Für Elise — ½ ♪ 世界";
    XLoader::SaveFile(text, "remote_config.txt", true);
    // Reads the stored text without deciphering it, to show that what lies on disk differs from
    // what was saved.
    auto raw = XLoader::LoadFile("remote_config.txt", false);
    ASSERT_TRUE(raw);
    EXPECT_NE(*raw, text);
    EXPECT_EQ(raw->rfind("\xEF\xBB\xBF", 0), std::string::npos);  // no byte-order mark
    EXPECT_EQ(XLoader::LoadFile("remote_config.txt", true), text);

    XLoader::SaveFile(std::string("not base64 at all!"), "garbage.txt", false);
    auto garbage = XLoader::LoadFile("garbage.txt", true);
    ASSERT_TRUE(garbage);  // an undecipherable file is the empty text, not nothing
    EXPECT_EQ(*garbage, "");
    // Decrypt itself answers bad input with empty text, without throwing.
    EXPECT_EQ(XLoader::Decrypt("%%%", XLoader::fileCipherKey()), "");
}

TEST_F(XLoaderTest, MissingFilesAndEmptyNamesAreLoggedNotThrown) {
    // The data folder sits one level down, so its parent is ours to check, not the shared temp folder.
    vktest::TempDir outer;
    std::filesystem::create_directory(outer.path() / "data");
    vk::SetDataDir(outer.path() / "data");
    // No value at all means the file could not be read, in contrast to the empty text for one that
    // cannot be deciphered.
    EXPECT_FALSE(XLoader::LoadFile("nothing.bin"));
    EXPECT_TRUE(log.Contains("-----> LoadFile error: "));
    // The name cleans to nothing, so there is no file to write; the call logs this and returns
    // normally.
    XLoader::SaveFile(std::string("x"), "..", false);
    EXPECT_TRUE(log.Contains("Save file error: "));
    EXPECT_FALSE(XLoader::Exists(".."));
    EXPECT_FALSE(std::filesystem::exists(outer.path() / "x"));
}

TEST_F(XLoaderTest, CipherKeyComesFromSettingsAndIsNeverLogged) {
    vk::WriteFileAtomic(dir.path() / "settings.json", std::string(R"({"fileCipherKey":"OtherKey1234567890ab"})"));
    // Makes the loader take its key afresh; a key already in use would hide the settings file just
    // written.
    XLoader::ResetCipherKey();
    EXPECT_EQ(XLoader::fileCipherKey(), "OtherKey1234567890ab");
    XLoader::SaveFile(std::string("hello"), "k.txt", true);
    XLoader::ResetCipherKey();
    setenv("VELKARI_FILE_CIPHER_KEY", "EnvKeyEnvKeyEnvKey12", 1);
    // With both sources present the environment variable wins over settings.json.
    EXPECT_EQ(XLoader::fileCipherKey(), "EnvKeyEnvKeyEnvKey12");
    EXPECT_EQ(XLoader::LoadFile("k.txt", true), "");  // another key reads nothing back
    unsetenv("VELKARI_FILE_CIPHER_KEY");
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.find("OtherKey"), std::string::npos);
        EXPECT_EQ(line.find("EnvKey"), std::string::npos);
    }
}

TEST_F(XLoaderTest, CacheFirstLoadAgainstALoopbackServer) {
    vktest::HttpServer http;
    // Atomic because the handler counts on a server thread while the test reads the value.
    std::atomic<int> hits{0};
    http.server.Get("/files/lang.txt", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("key\tEnglish\nhi\tHello\n", "text/plain");
    });
    http.server.Get("/files/empty.txt", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("", "text/plain");
    });

    struct Result {
        bool done = false;
        std::string text, source, error;
    };
    // Runs one load to its end. On success text and source are filled and error stays empty; on
    // failure it is the other way round.
    auto load = [&](const std::string& url) {
        Result r;
        XLoader::Load(
            url,
            XLoader::TextDone([&r](const std::string& t, const std::string& s) {
                r.text = t;
                r.source = s;
                r.done = true;
            }),
            [&r](const std::string& e) {
                r.error = e;
                r.done = true;
            });
        PumpUntil([&] { return r.done; });
        return r;
    };

    Result online = load(http.Url("/files/lang.txt"));
    EXPECT_EQ(online.source, "online");
    EXPECT_EQ(online.text, "key\tEnglish\nhi\tHello\n");
    EXPECT_TRUE(XLoader::CacheExists("lang.txt"));
    Result again = load(http.Url("/files/lang.txt"));
    EXPECT_EQ(again.source, "cache");
    // Still one hit: the second load was answered from the file that the first one saved.
    EXPECT_EQ(hits.load(), 1);

    Result missing = load(http.Url("/files/missing.txt"));
    // The reason comes first, the address on its own line.
    auto reasonThenAddress = [](const std::string& error, const std::string& url) {
        // The smaller length keeps the subtraction from wrapping when the error is shorter than
        // the address. The prefix has 21 characters and the line break must come after index 21,
        // so at least one character of reason is required.
        const std::size_t at = error.size() - std::min(error.size(), url.size());
        return error.starts_with("Download file error: ") && error.ends_with(url) && at > 0 && error[at - 1] == '\n' &&
               at - 1 > std::string("Download file error: ").size();
    };
    EXPECT_TRUE(reasonThenAddress(missing.error, http.Url("/files/missing.txt"))) << missing.error;
    EXPECT_TRUE(missing.error.find("404") != std::string::npos) << missing.error;
    EXPECT_FALSE(XLoader::CacheExists("missing.txt"));

    Result empty = load(http.Url("/files/empty.txt"));
    // An empty body counts as a failure even though the transfer worked, and leaves no cache file
    // that would be served later.
    EXPECT_EQ(empty.error, "Download file error: result is null!\n" + http.Url("/files/empty.txt"));
    EXPECT_FALSE(XLoader::CacheExists("empty.txt"));

    Result refused = load("http://127.0.0.1:1/files/x.txt");
    EXPECT_TRUE(reasonThenAddress(refused.error, "http://127.0.0.1:1/files/x.txt")) << refused.error;

    // The file name is taken from the end of the address, so one that ends in a slash has none.
    EXPECT_EQ(load(http.Url("/files/")).error, "File name is empty!");
    EXPECT_EQ(load("").error, "Path is empty!");
}

TEST_F(XLoaderTest, ALoadNeverServesNorReplacesTheGamesOwnFiles) {
    nettest::LoopbackServer http;
    http.server.Get(R"(/files/(.+))", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("downloaded", "text/plain");
    });
    http.Start();
    // The first two names already exist in the data folder, the third does not. A download must
    // neither overwrite the former nor create the latter there.
    for (const char* name : {"settings.json", "USERDATA_PROFILE", "newname.txt"}) {
        SCOPED_TRACE(name);
        bool existed = std::string(name) != "newname.txt";
        if (existed) {
            ASSERT_TRUE(vk::WriteFileAtomic(vk::DataPath(name), std::string_view("own")));
        }
        std::string text, source;
        XLoader::Load(
            http.Url(std::string("/files/") + name),
            XLoader::TextDone([&](const std::string& t, const std::string& s) {
                text = t;
                source = s;
            }),
            nullptr);
        PumpUntil([&] { return !source.empty(); });
        // The file of the same name in the data folder does not count as a cached copy, so the
        // load still goes to the server.
        EXPECT_EQ(source, "online");
        EXPECT_EQ(text, "downloaded");
        // Downloads have a place of their own, so the same name can hold "downloaded" there and
        // "own" in the data folder.
        EXPECT_EQ(vk::ReadFileText(XLoader::GetCachePath(name)), "downloaded");
        if (existed) {
            EXPECT_EQ(vk::ReadFileText(vk::DataPath(name)), "own");
        } else {
            EXPECT_FALSE(std::filesystem::exists(vk::DataPath(name)));
        }
    }
}

TEST_F(XLoaderTest, BuiltInItemIsSavedToTheStoreAndServedFromThereAfter) {
    loader->embedItems.push_back({"songs.txt", "", vk::Bytes{'a', 'b'}});
    std::string source;
    // The host cannot be resolved, as .invalid is a reserved domain, so a result has to come from
    // the built-in item. No frame is pumped: the callback runs before Load returns, and the source
    // reads "cache" because the item is saved first.
    XLoader::Load(
        "http://nowhere.invalid/x/songs.txt",
        XLoader::TextDone([&](const std::string& t, const std::string& s) {
            source = s;
            EXPECT_EQ(t, "ab");
        }),
        nullptr);
    EXPECT_EQ(source, "cache");
    EXPECT_TRUE(XLoader::CacheExists("songs.txt"));
    loader->embedItems.clear();
    // With the built-in list emptied and the stored bytes changed to "cd", the next answer can
    // come from the store alone.
    ASSERT_TRUE(vk::WriteFileAtomic(XLoader::GetCachePath("songs.txt"), std::string_view("cd")));
    EXPECT_EQ(loader->LoadAndCacheEmbedFile("songs.txt"), (vk::Bytes{'c', 'd'}));
    EXPECT_EQ(loader->TryGetEmbedData("nope"), nullptr);
    // A list changed after a lookup is read afresh, never through a stale entry.
    loader->embedItems = {{"a.txt", "", vk::Bytes{'1'}}, {"b.txt", "", vk::Bytes{'2'}}};
    ASSERT_NE(loader->TryGetEmbedData("b.txt"), nullptr);
    // The item moves from second to first place and the list shrinks to one, so a remembered
    // position or pointer from the earlier lookup would be out of date.
    loader->embedItems = {{"b.txt", "", vk::Bytes{'3'}}};
    ASSERT_NE(loader->TryGetEmbedData("b.txt"), nullptr);
    EXPECT_EQ(*loader->TryGetEmbedData("b.txt"), vk::Bytes{'3'});
}

TEST(XLoaderNoInstance, LoadReportsIt) {
    vk::Engine engine(std::make_unique<vk::ManualClock>());
    // Load is static and relies on this pointer, so with none set it reports the error through the
    // callback, before returning and without starting a transfer.
    XLoader::Instance = nullptr;
    std::string error;
    XLoader::Load("http://x/y", XLoader::TextDone{}, [&](const std::string& e) { error = e; });
    EXPECT_EQ(error, "Instance is null!");
}

}  // namespace
