/*
 * Runs the loading overlay of the "GamePlay" scene against a loopback HTTP server, from fetching a
 * song's files to starting the play. Play() puts a song into the hub and loads the scene; the
 * tests then step frames until the overlay switches itself off or shows its error group. Server
 * threads and the test share the file bodies, failure counts and hit counts, guarded by a mutex
 * once requests can be running. Some tests call the loader's callbacks by hand instead, with the
 * real requests held open on the "/hold" routes.
 */
#include "play/load_song_file_ctrl.hpp"

#include <chrono>
#include <map>
#include <mutex>

#include "core/main_thread.hpp"
#include "core/screen_transition.hpp"
#include "gameplay_fixture.hpp"
#include "platform/data/resources.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/net/http.hpp"
#include "platform/net/loopback_server.hpp"
#include "platform/screens/screen_stack.hpp"

namespace {

using Result = std::shared_ptr<const WebRequest::RequestResult>;

std::string AsText(const vk::Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Builds the result of a finished download, for handing to the loader's callbacks without a
// transfer. A MIDI delivery carries bytes, a backing track carries a clip.
Result Delivered(vk::Bytes bytes, std::shared_ptr<vk::AudioClip> clip = nullptr) {
    auto download = std::make_shared<WebRequest::Download>();
    download->bytes = std::move(bytes);
    download->audioClip = std::move(clip);
    auto result = std::make_shared<WebRequest::RequestResult>();
    result->request = download;
    return result;
}

// A tenth of a second of mono silence. Each call makes a new clip, so tests can tell two
// deliveries apart by pointer.
std::shared_ptr<vk::AudioClip> SilentClip() {
    return vk::AudioClip::FromPcm(std::vector<float>(4800, 0.0f), 1, 48000, "clip");
}

// The persistent services, a temporary data folder as the song cache, and a server that counts
// requests. A test may call Play() more than once; the services and the cache carry over, while
// the scene is loaded afresh.
class LoadSongTest : public vktest::EngineTest {
  protected:
    void SetUp() override {
        vk::AudioSystem::Stop();
        vk::AudioSystem::StartNull(true);
        vk::SetDataDir(dir.path());
        // Scene registration lasts for the process, so the static lets only the first test of this
        // fixture do it.
        static bool registered = [] {
            scenes::RegisterAll();
            return true;
        }();
        (void)registered;
        midi = boardtest::TempoMidi();
        mp3 = *vk::LoadResourceBytes("Songs/35JingleBellsPierpont.mp3");
        // The routes keep pointers to these members, so a test can change the body or set failures
        // after the server has started.
        Route("/song.mid", &midi, &midiFailures);
        Route("/song.mp3", &mp3, &mp3Failures);
        // Gives no answer while the gate is shut, so the download neither finishes nor fails and
        // the test alone decides what the loader receives.
        srv.server.Get("/hold.mid", [this](const httplib::Request&, httplib::Response& res) {
            srv.gate.Wait();
            res.status = 500;
        });
        srv.server.Get("/hold.mp3", [this](const httplib::Request&, httplib::Response& res) {
            srv.gate.Wait();
            res.status = 500;
        });
        srv.Start();

        for (const char* name : {"MainThread", "WebRequest", "GameServices", "ScreenTransition", "Screens"}) {
            auto* go = vk::CreateObject(name);
            // Play() loads another scene, and these objects must outlive that.
            vk::DontDestroyOnLoad(go);
            if (std::string(name) == "MainThread") go->AddComponent<MainThread>();
            if (std::string(name) == "WebRequest") go->AddComponent<WebRequest>();
            if (std::string(name) == "GameServices") hub = go->AddComponent<GameServices>();
            if (std::string(name) == "ScreenTransition") go->AddComponent<ScreenTransition>();
            if (std::string(name) == "Screens") screens = go->AddComponent<vk::ScreenManager>();
        }
        Frame();
        // Play() hands over the song through hub, so hub has to be the instance that others look
        // up.
        ASSERT_EQ(GameServices::instance.get(), hub);
    }
    void TearDown() override { vk::AudioSystem::Stop(); }

    // Serves body, or an error status while failures last.
    void Route(const std::string& path, const vk::Bytes* body, int* failures) {
        srv.server.Get(path, [this, body, failures](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's own threads, while the test reads the hits and may swap
            // the body.
            std::lock_guard lock(mutex);
            // Counted before the failure check, so a request answered with 500 is a hit too: one
            // failure and a good retry make 2.
            ++hits[req.path];
            if (*failures > 0) {
                --*failures;
                res.status = 500;
                return;
            }
            res.set_content(AsText(*body), "application/octet-stream");
        });
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex);
        // A path that was never requested is added with 0, so asking about it is fine.
        return hits[path];
    }

    // Sets the play's song and opens the play screen; its overlay starts at the next frame.
    void Play(const std::string& midiPath, const std::string& mp3Path, int id = 9,
              const std::string& name = "Twinkle Twinkle Little Star",
              const std::string& author = "Traditional") {
        // Without an mp3 path the song gets a URL of blanks only, which the loader must treat as
        // having no backing track.
        song = std::make_shared<SongDataModel>(id, name, author, "free", 0, "hot", Url(midiPath),
                                               mp3Path.empty() ? "  " : Url(mp3Path));
        // Has to be set before the scene loads, because the overlay works on the hub's current
        // song.
        hub->sessionData.song = song;
        vk::Scene* scene = engine.scenes().LoadSceneNow("GamePlay");
        ASSERT_NE(scene, nullptr);
        ctrl = GamePlayCtrl::instance.get();
        for (vk::GameObject* root : scene->GetRootGameObjects())
            if (auto* overlay = root->FindChild("LoadSongFile"))
                loader = overlay->GetComponent<LoadSongFileCtrl>();
        ASSERT_NE(loader, nullptr);
        Frame();
    }
    std::string Url(const std::string& path) const { return path.empty() ? "" : srv.Url(path); }

    // Limited by real time and not by a frame count, because the transfers run on other threads at
    // their own pace. The condition is tested before the first frame, so one that already holds
    // costs nothing; after ten seconds the result is false.
    bool RunUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
            // Waits briefly for network activity, so the loop does not spin through frames while a
            // transfer is under way.
            vk::HttpRequest::WaitForActivity(5);
        }
        return true;
    }
    // The overlay switches itself off when it starts the play, so its active flag tells whether
    // that has happened.
    bool Started() const { return !loader->gameObject()->activeSelf(); }
    bool ErrorShown() const { return loader->groupDownLoadError->activeSelf(); }
    float Fill() const { return loader->fill->fillAmount(); }
    // The name depends on the song's id, title and author, not on its URLs: song 9 gives
    // "9TwinkleTwinkleLittleStarTraditional.mid". Play() must have set song first.
    std::string CacheName(const std::string& ext) const {
        return WebRequest::CombineFileSong(WebRequest::SongFileKey(*song), ext);
    }

    vktest::TempDir dir;
    vk::Bytes midi, mp3;
    // How many more requests each route answers with 500; every failed answer takes one off.
    int midiFailures = 0, mp3Failures = 0;
    std::mutex mutex;
    std::map<std::string, int> hits;
    GameServices* hub = nullptr;
    vk::ScreenManager* screens = nullptr;
    std::shared_ptr<SongDataModel> song;
    GamePlayCtrl* ctrl = nullptr;
    LoadSongFileCtrl* loader = nullptr;
    // Members are destroyed in reverse order, so the server goes before the mutex, the hits and
    // the bodies its handlers use.
    nettest::LoopbackServer srv;  // last: stopped first
};

TEST_F(LoadSongTest, ASongWithoutABackingTrackWaitsForTheMidiFileAlone) {
    Play("/song.mid", "");
    EXPECT_TRUE(loader->isMidiSound);
    // True before anything has arrived: with no track to fetch, the MIDI file alone decides when
    // the play starts.
    EXPECT_TRUE(loader->isMp3Ready);
    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    EXPECT_EQ(Hits("/song.mid"), 1);
    EXPECT_EQ(Hits("/song.mp3"), 0);
    EXPECT_TRUE(ctrl->isMidiSound);
    // With a single file to load, that file has to fill the whole bar and not just half of it.
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_TRUE(ctrl->tilePool->GetTileStart()->gameObject()->activeInHierarchy());
    EXPECT_FALSE(ErrorShown());
}

TEST_F(LoadSongTest, CachedFilesStartThePlayWithoutTheNetwork) {
    // CacheName() needs a song, and the held routes make sure this first screen caches nothing
    // itself.
    Play("/hold.mid", "/hold.mp3");  // song set only for the names
    // A fresh screen with both files already in the cache.
    ASSERT_TRUE(WebRequest::SaveFile(midi, CacheName("mid")));
    ASSERT_TRUE(WebRequest::SaveFile(mp3, CacheName("mp3")));
    // Same id, title and author as before, so the cache names match although the URLs differ. Any
    // hit on these routes would mean the cache was passed over.
    Play("/song.mid", "/song.mp3");
    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    EXPECT_EQ(Hits("/song.mid") + Hits("/song.mp3"), 0);
    EXPECT_FALSE(ctrl->isMidiSound);
    EXPECT_TRUE(ctrl->audioPlayer->source->clip());
    EXPECT_FALSE(ctrl->list_group_notes.empty());
}

TEST_F(LoadSongTest, ABuiltInCopyIsSeededOnlyWhenNoCacheFileExists) {
    const std::string fileName = "9TwinkleTwinkleLittleStarTraditional.mid";
    auto builtIn = vk::LoadResourceBytes("Songs/" + fileName);
    ASSERT_TRUE(builtIn);
    for (bool cachedBefore : {false, true}) {
        SCOPED_TRACE(cachedBefore);
        // The first pass leaves its copy in the cache, so each pass starts by removing it.
        std::filesystem::remove(WebRequest::GetLocalPath(fileName));
        if (cachedBefore) {
            ASSERT_TRUE(WebRequest::SaveFile(midi, fileName));
        }
        hub->embedData = {EmbedInfo{fileName, "Songs/" + fileName, {}}};
        // Cleared along with the new list, so nothing kept from the first pass can answer for the
        // second.
        hub->embedCache.clear();
        Play("/song.mid", "");
        ASSERT_TRUE(RunUntil([&] { return Started(); }));
        EXPECT_EQ(Hits("/song.mid"), 0);
        auto stored = vk::ReadFileBytes(WebRequest::GetLocalPath(fileName));
        ASSERT_TRUE(stored);
        // A file already in the cache wins over the built-in copy and is not overwritten; only an
        // empty place is filled from the resources.
        EXPECT_EQ(*stored, cachedBefore ? midi : *builtIn);
    }
}

TEST_F(LoadSongTest, BuiltInCopiesPlayEvenWhenTheCacheCannotTakeThem) {
    const std::string key = "35JingleBellsPierpont";
    hub->embedData = {EmbedInfo{key + ".mid", "Songs/" + key + ".mid", {}},
                      EmbedInfo{key + ".mp3", "Songs/" + key + ".mp3", {}}};
    hub->embedCache.clear();
    // A file where the data folder should be: nothing can be cached.
    ASSERT_TRUE(vk::WriteFileAtomic(dir.path() / "blocked", std::string_view("x")));
    // No folder can exist below a plain file, so each attempt to save a song here fails.
    vk::SetDataDir(dir.path() / "blocked");
    Play("/song.mid", "/song.mp3", 35, "Jingle Bells", "Pierpont");
    // Also stops on the error group, so a failure shows at once and not after the full ten
    // seconds.
    ASSERT_TRUE(RunUntil([&] { return Started() || ErrorShown(); }));
    EXPECT_TRUE(Started());
    EXPECT_FALSE(ErrorShown());
    EXPECT_EQ(Hits("/song.mid") + Hits("/song.mp3"), 0);
    EXPECT_TRUE(ctrl->audioPlayer->source->clip());
    EXPECT_FALSE(ctrl->list_group_notes.empty());
    // Proves that the save did fail, so the play must have started from the built-in bytes and not
    // from a cached file.
    EXPECT_FALSE(WebRequest::IsFileExist(CacheName("mid")));
}

TEST_F(LoadSongTest, TheBarSharesItselfBetweenTheFilesAndNeverMovesBack) {
    Play("/hold.mid", "/hold.mp3");
    struct Step {
        bool mp3;
        float progress;
        float fill;
    } steps[] = {
        {true, 0.5f, 0.25f}, {false, 0.4f, 0.45f}, {true, 0.2f, 0.45f},  // a retried transfer starting over
        {true, 1.0f, 0.70f},                                             // a file fills half the bar at most
        {false, 1.0f, 1.0f},
    };
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
    for (const Step& s : steps) {
        if (s.mp3) {
            loader->OnMp3Progress(s.progress);
        } else {
            loader->OnMidiProgress(s.progress);
        }
        EXPECT_NEAR(Fill(), s.fill, 1e-6) << s.progress;
    }
}

TEST_F(LoadSongTest, AFailedBackingTrackShowsTheErrorAndTheRetryFetchesOnlyIt) {
    mp3Failures = 1;
    Play("/song.mid", "/song.mp3");
    // The two downloads may end in either order, so the test waits for the error and the finished
    // MIDI file together.
    ASSERT_TRUE(RunUntil([&] { return ErrorShown() && loader->isMidiReady; }));
    EXPECT_FALSE(Started());
    EXPECT_FALSE(loader->isMp3Ready);
    EXPECT_FALSE(ctrl->list_group_notes.empty());  // the MIDI file went to the board already
    EXPECT_FALSE(ctrl->tilePool->GetTileStart());  // but the play did not start

    // Only the file that is not ready is asked for again; the hit counts below are 2 for the
    // track, its failure included, and still 1 for the MIDI file.
    loader->TryDownloadAgain();
    EXPECT_FALSE(ErrorShown());
    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    EXPECT_EQ(Hits("/song.mp3"), 2);
    EXPECT_EQ(Hits("/song.mid"), 1);
    EXPECT_TRUE(ctrl->audioPlayer->source->clip());
}

TEST_F(LoadSongTest, AMidiFileThatDoesNotReadShowsTheErrorAndTheRetryDownloadsItAgain) {
    vk::Bytes good = midi;
    // The header announces six bytes and only two follow, so the transfer succeeds but parsing
    // fails.
    midi = vk::Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 9, 9};  // the first download is broken
    Play("/song.mid", "");
    ASSERT_TRUE(RunUntil([&] { return ErrorShown(); }));
    // Two more frames give a late start or a late ready flag the chance to show up before the
    // checks.
    Frame();
    Frame();
    EXPECT_FALSE(loader->isMidiReady);
    EXPECT_FALSE(Started());
    // A file that cannot be parsed must not stay in the cache, or the retry would read the same
    // bad bytes instead of asking the server.
    EXPECT_FALSE(WebRequest::IsFileExist(CacheName("mid")));

    {
        // The server is running by now and its handler reads midi under this lock.
        std::lock_guard lock(mutex);
        midi = good;
    }
    loader->TryDownloadAgain();
    ASSERT_TRUE(RunUntil([&] { return Started(); }));
    EXPECT_EQ(Hits("/song.mid"), 2);
    EXPECT_TRUE(WebRequest::IsFileExist(CacheName("mid")));
}

TEST_F(LoadSongTest, AFileDeliveredTwiceReachesTheBoardOnceAndThePlayStartsOnce) {
    Play("/hold.mid", "/hold.mp3");
    int parsed = 0;
    auto token = GamePlayCtrl::OnNoteParsed.Join([&](const NoteGroupList&) { ++parsed; });
    auto clip = SilentClip();
    loader->OnMp3Loaded(Delivered({}, clip));
    loader->OnMp3Loaded(Delivered({}, SilentClip()));  // a retry's copy
    EXPECT_EQ(ctrl->audioPlayer->source->clip(), clip);
    // The track is already in, so this delivery completes the pair and starts the play within the
    // call.
    loader->OnMidiLoaded(Delivered(midi));
    ASSERT_TRUE(Started());
    // Copies the list of shared pointers. Comparing it later compares pointers, so a second parse
    // would show even if it gave equal notes.
    auto groups = ctrl->list_group_notes;
    // A value that starting the play again would not leave in place, so the check below catches a
    // second start.
    ctrl->speedAddToLoop = 1.6f;  // the play runs on
    loader->OnMidiLoaded(Delivered(midi));
    loader->OnMp3Loaded(Delivered({}, SilentClip()));
    EXPECT_EQ(parsed, 1);
    EXPECT_EQ(ctrl->list_group_notes, groups);
    EXPECT_FLOAT_EQ(ctrl->speedAddToLoop, 1.6f);
    EXPECT_EQ(ctrl->audioPlayer->source->clip(), clip);
    // The event is static and the callback refers to the local counter, so it must be removed
    // before the test returns.
    GamePlayCtrl::OnNoteParsed.Leave(token);
}

TEST_F(LoadSongTest, HomeFromTheErrorGroupGoesToTheSongList) {
    Play("/hold.mid", "/hold.mp3");
    // A null result stands for a request that failed, and the loader answers it with the error
    // group.
    loader->OnMidiLoaded(nullptr);
    EXPECT_TRUE(ErrorShown());
    // Another suite in the same executable may have registered the name already; an empty scene is
    // enough as a target here.
    if (!vk::SceneManager::IsRegistered("Songlist"))
        vk::SceneManager::Register("Songlist", [](vk::Scene&) {});
    std::vector<std::string> changes;
    screens->screenStartChange.Join([&](std::string name) { changes.push_back(name); });
    loader->BackToHome();
    RunUntil([&] { return !changes.empty(); });
    EXPECT_EQ(changes, std::vector<std::string>{"Songlist"});
}

}  // namespace
