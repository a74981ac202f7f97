/*
 * Runs WebRequest's downloads against a local HTTP server and checks what the caller is told, what
 * lands in the cache and how failures end. A fixture sets up routes that answer normally, with
 * errors, with undecodable bytes, too slowly or not at all, and counts hits on the plain ones.
 * Requests record progress and results into an Outcome while the test steps engine frames by hand,
 * so callbacks arrive during those frames. Server handlers run on other threads and meet the test
 * through locked counters, a gate and tokens. Further tests cover file names, accent removal and
 * direct saves.
 */
#include "core/web_request.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

#include "core/main_thread.hpp"
#include "core/song_data_model.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/options.hpp"
#include "platform/net/http.hpp"
#include "platform/net/loopback_server.hpp"
#include "support/http_server.hpp"
#include "support/test_support.hpp"

namespace {

using Result = std::shared_ptr<const WebRequest::RequestResult>;

// An unreadable file marks the test as failed but does not stop it: the caller goes on with empty
// bytes, so later checks may fail as well.
vk::Bytes ReadData(const std::string& name) {
    auto bytes = vk::ReadFileBytes(std::string(VK_TEST_DATA_DIR) + "/web_request/" + name);
    EXPECT_TRUE(bytes) << name;
    return bytes ? *bytes : vk::Bytes{};
}

std::string AsText(const vk::Bytes& b) {
    return std::string(b.begin(), b.end());
}

using vktest::RefusingPort;

// What one request reported.
struct Outcome {
    // Values in the order they were reported, so back() is the latest one and the size tells
    // whether further reports came in.
    std::vector<float> progress;
    // Counted rather than flagged, so that a second callback for the same request shows up as 2.
    int calls = 0;
    // Null both before the callback and after a failed request; calls tells the two apart.
    Result result;
    bool cachedDuringCallback = false;
};

// Gives each test its own data folder, a running server and one WebRequest component. The handlers
// hold pointers to the members below, so these must outlive the server.
class WebRequestTest : public vktest::EngineTest {
  protected:
    void SetUp() override {
        // Comes before anything is requested, so that cache files land in this test's temporary
        // folder and no test finds another one's downloads.
        vk::SetDataDir(dir.path());
        mp3 = ReadData("tone.mp3");
        png = ReadData("dot.png");
        auto& s = srv.server;
        // Registers a route with a fixed body and status. The body is held by pointer and copied
        // when a request comes in; nullptr selects the short HTML page, as used for the 404 route.
        auto serve = [this](const std::string& path, const vk::Bytes* body, int status) {
            srv.server.Get(path, [this, body, status](const httplib::Request& req, httplib::Response& res) {
                // Handlers run on the server's threads while the test thread reads the counters
                // through Hits, so both take the lock.
                std::lock_guard lock(hitsLock);
                ++hits[req.path];
                res.status = status;
                res.set_content(body ? AsText(*body) : std::string("<html>not here</html>"),
                                "application/octet-stream");
            });
        };
        serve("/song.mp3", &mp3, 200);
        serve("/dot.png", &png, 200);
        serve("/tune.mid", &midi, 200);
        serve("/missing.mp3", nullptr, 404);
        serve("/broken.mp3", &garbage, 200);
        serve("/broken.png", &garbage, 200);
        // A tenth of the body at once, then nothing until the gate opens.
        s.Get("/stall.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                mp3.size(), "audio/mpeg", [this](size_t offset, size_t, httplib::DataSink& sink) {
                    // The provider is called again with the count of bytes already sent. Offset 0
                    // sends the first tenth; the next call blocks at the gate, and returning false
                    // then breaks off the transfer short of its declared length.
                    if (offset > 0) {
                        srv.gate.Wait();
                        return false;
                    }
                    sink.write(reinterpret_cast<const char*>(mp3.data()), mp3.size() / 10);
                    return true;
                });
        });
        // One chunk of the given size per token the test hands out, of a 10 MB body.
        s.Get(R"(/trickle/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            // The number in the path is the chunk size: /trickle/1 sends single bytes and draws on
            // tokens[0], /trickle/40000 draws on tokens[1].
            std::size_t chunk = std::stoul(req.matches[1]);
            res.set_content_provider(10u << 20, "audio/mpeg",
                                     [this, chunk](size_t, size_t, httplib::DataSink& sink) {
                                         // Each route its own tokens: a dropped transfer's handler may still wait.
                                         if (!(chunk == 1 ? tokens[0] : tokens[1]).Take()) return false;
                                         std::string bytes(chunk, 'x');
                                         sink.write(bytes.data(), bytes.size());
                                         return true;
                                     });
        });
        // One byte more than a song may have; sent until the client hangs up.
        s.Get("/huge.mp3", [](const httplib::Request&, httplib::Response& res) {
            // The declared length alone already exceeds the limit, so a client can refuse the
            // reply from its headers.
            res.set_content_provider(WebRequest::kMaxBodyBytes + 1, "audio/mpeg",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         std::string chunk(1 << 16, 'x');
                                         // A failed write, as after the client hangs up, returns
                                         // false and thereby ends the provider loop.
                                         return sink.write(chunk.data(), chunk.size());
                                     });
        });
        // Unlike the stalling route, this one sends not even headers until the gate opens, so the
        // request stays in its transfer with no reply at all.
        s.Get("/hang.mp3", [this](const httplib::Request&, httplib::Response& res) {
            srv.gate.Wait();
            res.set_content(AsText(mp3), "audio/mpeg");
        });
        srv.Start();
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
        web = vk::CreateObject("WebRequest")->AddComponent<WebRequest>();
        // One frame passes before the test body runs, so the new components have been through a
        // frame before the first request.
        Frame();
    }

    // Starts a request whose callbacks record into out.
    void Request(Outcome& out, const std::string& url, const std::string& key, const std::string& ext,
                 const std::string& id = "", const vk::Object* owner = nullptr) {
        // The cache name is worked out here because the result callback needs it to look for the
        // file at the very moment it runs.
        std::string name = WebRequest::CombineFileSong(key, ext);
        // Both callbacks keep a reference to out, so the Outcome has to live until the request has
        // ended or its callbacks have been dropped.
        web->OnRequestFile(
            url, key, ext, [&out](float p) { out.progress.push_back(p); },
            [&out, name](Result r) {
                ++out.calls;
                out.result = std::move(r);
                // Looks at the disk from inside the callback, which is how a test can tell whether
                // the file is saved before or after the result is delivered.
                out.cachedDuringCallback = WebRequest::IsFileExist(name);
            },
            id, owner);
    }

    // Steps frames (1/60 s each) until done holds, for up to 10 s of real time.
    template <class P>
    bool RunUntil(P done) {
        // The limit uses real time, not the engine's clock, because the server and the decoder
        // work in real time however far a frame moves the engine.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
            // Yields to the network between frames; without it the loop would spin through many
            // frames before a loopback reply could arrive.
            vk::HttpRequest::WaitForActivity(5);
        }
        return true;
    }
    bool Finish(const Outcome& out) {
        // Waits for the callback alone. A null result counts as finished too, so callers check
        // result separately.
        return RunUntil([&] { return out.calls > 0; });
    }
    // Lets whatever is still under way end: transfers, decodes, later frames.
    void Settle() {
        // The fixed rounds come first because a transfer still under way need not show up as a
        // pending decode or main-thread task yet; waiting on those two counts alone could end at
        // once.
        for (int i = 0; i < 20; ++i) {
            Frame();
            vk::HttpRequest::WaitForActivity(5);
        }
        // The outcome is ignored: running into the time limit here does not fail the test by
        // itself.
        RunUntil([&] { return web->PendingDecodes() == 0 && MainThread::Pending() == 0; });
        Frame();
    }

    std::string Url(const std::string& path) const { return srv.Url(path); }

    vktest::TempDir dir;
    vk::Bytes mp3, png;
    vk::Bytes midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    // Matches neither audio nor image data, so a transfer of it succeeds while the decode does
    // not.
    vk::Bytes garbage = vk::Bytes(3000, 0x5A);
    int Hits(const std::string& path) {
        std::lock_guard lock(hitsLock);
        // A path that was not requested yet is inserted with 0, so asking for it is valid and
        // gives no hits.
        return hits[path];
    }
    std::mutex hitsLock;
    std::map<std::string, int> hits;
    WebRequest* web = nullptr;
    // Tokens for the trickling route; Close lets its handler go.
    struct Tokens {
        void Give() {
            std::lock_guard lock(m);
            ++count;
            // Both trickle handlers wait on separate Tokens objects, so this wakes just the
            // waiters of one route.
            cv.notify_all();
        }
        void Close() {
            std::lock_guard lock(m);
            closed = true;
            cv.notify_all();
        }
        bool Take() {
            std::unique_lock lock(m);
            // Gives up after ten real seconds without a token, so a forgotten handler cannot block
            // the server's shutdown forever. Closing wins over tokens still in stock: with count 3
            // and closed set, the answer is false.
            if (!cv.wait_for(lock, std::chrono::seconds(10), [this] { return count > 0 || closed; }) || closed)
                return false;
            --count;
            return true;
        }
        std::mutex m;
        std::condition_variable cv;
        int count = 0;
        bool closed = false;
    } tokens[2];
    nettest::LoopbackServer srv;  // last: stopped before what its handlers read goes
};

TEST(WebRequestNames, CacheNamesKeepOnlyLettersAndDigits) {
    SongDataModel song(12, "Für Elise", "Beethoven", "", 0, "", "", "");
    std::string key = WebRequest::SongFileKey(song);
    // The key keeps spaces and accents and joins id, title and artist with underscores. Cleaning
    // happens when the file name is built: both UTF-8 bytes of the ü are dropped, giving "Fr", and
    // so are underscores and spaces.
    EXPECT_EQ(key, "12_Für Elise_Beethoven");
    EXPECT_EQ(WebRequest::CombineFileSong(key, "mp3"), "12FrEliseBeethoven.mp3");
    EXPECT_EQ(WebRequest::CombineFileSong(key, "mid"), "12FrEliseBeethoven.mid");

    struct Case {
        std::string key, name;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"../../etc/passwd", "etcpasswd"},
        {"https://cdn.example.com/a_b/pic.png?x=1", "httpscdnexamplecomabpicpngx1"},
        {" Tab\tAnd Ünïcode 9 ", "TabAndncode9"},
    };
    // Cleaning removes characters and puts nothing in their place, so different keys can end up as
    // the same name: "a_b" and "ab" both give "ab". Dots and slashes go too, which leaves no way
    // to name another folder.
    for (const auto& c : cases) EXPECT_EQ(WebRequest::ValidateFileName(c.key), c.name) << c.key;
}

TEST(WebRequestNames, RemovesVietnameseMarks) {
    EXPECT_EQ(WebRequest::RemoveSign4VietnameseString("Tiếng Việt Đẹp quá, đường ỹ"),
              "Tieng Viet Dep qua, duong y");
    EXPECT_EQ(WebRequest::RemoveSign4VietnameseString("Für Elise"), "Für Elise");  // not a Vietnamese mark
    // Every marked letter of the table becomes its base letter.
    for (auto [base, letters] : WebRequest::signTable) {
        // The search is by bytes, so it catches a letter that was left alone as well as a stray
        // byte of a multi-byte letter that was replaced in part.
        std::string out = WebRequest::RemoveSign4VietnameseString(std::string(letters));
        EXPECT_EQ(out.find_first_not_of(base), std::string::npos) << letters << " -> " << out;
    }
}

TEST_F(WebRequestTest, DownloadIsCachedAfterTheCallbackAndServedFromTheFileNextTime) {
    SongDataModel song(12, "Für Elise", "Beethoven", "", 0, "", "", Url("/song.mp3"));
    Outcome first;
    std::string name = "12FrEliseBeethoven.mp3";
    web->OnRequestSongMp3(
        &song, [&](float p) { first.progress.push_back(p); },
        [&](Result r) {
            ++first.calls;
            first.result = std::move(r);
            first.cachedDuringCallback = WebRequest::IsFileExist(name);
        },
        "");
    // No frame has been stepped since the request, so this value was reported from within the call
    // itself.
    ASSERT_FALSE(first.progress.empty()) << "progress is reported in the frame of the request";
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(first.result);
    // The id passed in was empty, so the song's key takes its place; the second request passes
    // "preview" and gets that back.
    EXPECT_EQ(first.result->requestId, "12_Für Elise_Beethoven");
    EXPECT_FALSE(first.result->request->fromCache);
    ASSERT_TRUE(first.result->request->audioClip);
    EXPECT_NEAR(first.result->request->audioClip->length(), 1.0f, 0.1f);
    EXPECT_EQ(first.progress.back(), 1.0f);
    // The callback runs before the file is written, yet the file is there once Finish returns.
    // Code that wants the cached file must therefore not look for it inside the callback.
    EXPECT_FALSE(first.cachedDuringCallback);
    EXPECT_TRUE(WebRequest::IsFileExist(name));
    EXPECT_EQ(vk::ReadFileBytes(vk::CachePath(name)), mp3);
    EXPECT_EQ(Hits("/song.mp3"), 1);

    Outcome second;
    web->OnRequestSongMp3(
        &song, [&](float p) { second.progress.push_back(p); },
        [&](Result r) {
            ++second.calls;
            second.result = std::move(r);
        },
        "preview");
    ASSERT_TRUE(Finish(second));
    // Runs on after the callback so that a second call or a late transfer would still be counted
    // by the checks below.
    Settle();
    ASSERT_TRUE(second.result);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.result->requestId, "preview");
    EXPECT_TRUE(second.result->request->fromCache);
    // A cache hit carries no address, and the equal sample count shows that the file decodes to
    // the same sound as the download did.
    EXPECT_TRUE(second.result->request->url.empty());
    ASSERT_TRUE(second.result->request->audioClip);
    EXPECT_EQ(second.result->request->audioClip->samples(), first.result->request->audioClip->samples());
    EXPECT_EQ(second.progress.back(), 1.0f);
    EXPECT_EQ(Hits("/song.mp3"), 1) << "a hit makes no transfer";
}

// On the manual clock (--fixed-step) a song's sound is ready after the same frames every
// run, whatever the machine's speed: the decode is waited for in its frame.
TEST_F(WebRequestTest, OnTheManualClockACachedSongIsDecodedInAFixedCountOfFrames) {
    // Puts the song in the cache by hand as "keysong.mp3", the cleaned form of the key, so the
    // runs below depend on decoding and not on a transfer.
    ASSERT_TRUE(vk::WriteFileAtomic(vk::CachePath(WebRequest::CombineFileSong("key/song", "mp3")), mp3));
    vk::AppOptions::Get().fixedStep = 1.0 / 60;
    std::vector<int> frames;
    for (int run = 0; run < 3; ++run) {
        Outcome out;
        Request(out, Url("/song.mp3"), "key/song", "mp3");
        int n = 0;
        while (out.calls == 0 && n < 10) {
            // Ten frames without a result end the loop, and the check on calls then fails for that
            // run instead of hanging.
            Frame();  // no waiting between frames: a thread left to itself would lose this race
            ++n;
        }
        ASSERT_EQ(out.calls, 1) << "run " << run;
        ASSERT_TRUE(out.result && out.result->request->audioClip);
        frames.push_back(n);
    }
    vk::AppOptions::Get().fixedStep = 0;
    // The first run sets the expected count: three runs of 2 frames pass, while 2, 3, 2 would not.
    EXPECT_EQ(frames, std::vector<int>(3, frames[0]));
    EXPECT_LE(frames[0], 3);
    EXPECT_EQ(Hits("/song.mp3"), 0) << "served from the cache";
}

TEST_F(WebRequestTest, EachExtensionDecodesItsContentAndCachesOnlyWhatDecodes) {
    struct Case {
        const char* path;
        const char* ext;
        bool cached;
    } cases[] = {
        {"/dot.png", "png", true},
        {"/tune.mid", "mid", true},
        {"/broken.mp3", "mp3", false},
        {"/broken.png", "png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The path becomes part of the key, so "key/dot.png" with extension "png" is stored as
        // "keydotpng.png": the dot inside the key is dropped and only the extension's dot remains.
        std::string key = std::string("key") + c.path;
        Outcome out;
        Request(out, Url(c.path), key, c.ext);
        ASSERT_TRUE(Finish(out));
        Settle();
        // Delivered either way: the caller decides what an undecodable file means.
        ASSERT_TRUE(out.result);
        const auto& d = *out.result->request;
        EXPECT_EQ(out.result->requestId, key);
        EXPECT_EQ(WebRequest::IsFileExist(WebRequest::CombineFileSong(key, c.ext)), c.cached);
        if (std::string(c.ext) == "png") {
            // The same flag serves both checks because an image is cached exactly when it decodes.
            EXPECT_EQ(d.texture != nullptr, c.cached);
        }
        if (std::string(c.ext) == "mp3") {
            EXPECT_FALSE(d.audioClip);
        }
        if (std::string(c.ext) == "mid") {
            // MIDI content is handed on as the bytes received, with nothing converted.
            EXPECT_EQ(d.bytes, midi);
        }
    }
    ASSERT_TRUE(WebRequest::IsFileExist("keydotpng.png"));

    // A broken file is fetched again, not served from the cache.
    Outcome again;
    Request(again, Url("/broken.mp3"), "key/broken.mp3", "mp3");
    ASSERT_TRUE(Finish(again));
    // The first hit came from the loop above; a second one shows that the earlier broken reply
    // left nothing to serve.
    EXPECT_EQ(Hits("/broken.mp3"), 2);
}

TEST_F(WebRequestTest, FailuresGiveNoResultAndCacheNothing) {
    RefusingPort refusing;
    std::string secret = (dir.path() / "secret.txt").string();
    ASSERT_TRUE(vk::WriteFileAtomic(secret, std::string("do not read")));
    struct Case {
        std::string url;
    } cases[] = {
        {Url("/missing.mp3")},
        {"http://127.0.0.1:" + std::to_string(refusing.port) + "/song.mp3"},
        {"file://" + secret},
        {"ftp://127.0.0.1:1/song.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared per case, so the error line checked below must come from this request and not
        // from the one before.
        log.Clear();
        Outcome out;
        // All cases share one key, stored as "failsong.mp3". A file left behind by one case would
        // be found by the check in that case.
        Request(out, c.url, "fail song", "mp3");
        ASSERT_TRUE(Finish(out));
        Settle();
        EXPECT_EQ(out.calls, 1);
        // A failed transfer gives a null result, whereas bytes that arrive but do not decode still
        // give a result object without a clip or texture.
        EXPECT_FALSE(out.result);
        // A progress of 1.0 stands for a completed transfer, so a failure must stay below it even
        // when an error page was received in full.
        for (float p : out.progress) EXPECT_LT(p, 1.0f);
        EXPECT_FALSE(WebRequest::IsFileExist("failsong.mp3"));
        EXPECT_TRUE(log.Contains("INFO Error: ")) << "the failure is logged";
    }
    // An error status is not remembered: the next request asks again.
    Outcome again;
    Request(again, Url("/missing.mp3"), "fail song", "mp3");
    ASSERT_TRUE(Finish(again));
    EXPECT_EQ(Hits("/missing.mp3"), 2);
}

TEST_F(WebRequestTest, ASongLargerThanItsLimitIsRefusedUnread) {
    Outcome out;
    Request(out, Url("/huge.mp3"), "huge", "mp3");
    ASSERT_TRUE(Finish(out));
    Settle();
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.result);
    EXPECT_TRUE(log.Contains("larger than " + std::to_string(WebRequest::kMaxBodyBytes))) << "the reason is logged";
    EXPECT_FALSE(WebRequest::IsFileExist("huge.mp3"));
}

TEST_F(WebRequestTest, TransferWithoutDataForThirtySecondsFails) {
    Outcome out;
    Request(out, Url("/stall.mp3"), "stalled", "mp3");
    // The first bytes arrive; from then on nothing does.
    ASSERT_TRUE(RunUntil([&] { return !out.progress.empty() && out.progress.back() > 0.0f; }));
    ASSERT_EQ(out.calls, 0);
    // Moves the clock through seconds 1 to 29 of silence, in which the request must stay alive.
    // The two frames after the loop take it to 31, past the limit with one second to spare.
    for (int second = 1; second < 30; ++second) {
        Frame(1.0);
        vk::HttpRequest::WaitForActivity(1);
        ASSERT_EQ(out.calls, 0) << "failed after " << second << " s";
    }
    Frame(1.0);
    Frame(1.0);
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.result);
    EXPECT_TRUE(log.Contains("INFO Error: "));
    // Releases the waiting handler. The transfer was already reported as failed, so its late end
    // must not lead to a second callback.
    srv.gate.Open();
    Settle();
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(WebRequest::IsFileExist("stalled.mp3"));
}

TEST_F(WebRequestTest, TricklingOrEndlessTransfersFailInsteadOfWaitingForever) {
    struct Case {
        const char* path;
        double frameSeconds;  // one chunk arrives per frame
        double failsBy;       // seconds of the clock
        const char* why;
    } cases[] = {
        {"/trickle/1", 1.0, 32, "slower than 1024 bytes/s"},
        {"/trickle/40000", 10.0, 310, "not done within 300 s"},
    };
    // The index picks the tokens too: case 0 pairs with tokens[0] and case 1 with tokens[1], so
    // the order of cases must match the choice made in the route.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.path);
        Outcome out;
        Request(out, Url(c.path), "slow", "mp3");
        double elapsed = 0;
        // One byte per second falls below the speed limit. 40000 bytes per 10 s are 4000 bytes/s,
        // fast enough, but after 300 s just 1.2 MB of the 10 MB have come, so the total time ends
        // it. The extra 60 s keep the loop finite if neither limit acts.
        while (out.calls == 0 && elapsed < c.failsBy + 60) {
            tokens[i].Give();
            // Let the chunk arrive before the clock moves on.
            float before = out.progress.empty() ? 0 : out.progress.back();
            // Also stops when the request has failed, since no further progress would come then.
            RunUntil([&] { return out.calls > 0 || (!out.progress.empty() && out.progress.back() > before); });
            Frame(c.frameSeconds);
            elapsed += c.frameSeconds;
        }
        EXPECT_EQ(out.calls, 1);
        EXPECT_FALSE(out.result);
        EXPECT_LE(elapsed, c.failsBy);
        EXPECT_TRUE(log.Contains(c.why)) << c.why;
        EXPECT_FALSE(WebRequest::IsFileExist("slow.mp3"));
    }
    // Handlers whose client is gone may still be waiting in Take; closing releases them at once
    // instead of after their ten seconds.
    for (auto& t : tokens) t.Close();
}

TEST_F(WebRequestTest, DestroyedCallerGetsNoCallback) {
    // Destroyed while the transfer runs, and while the reply decodes.
    for (bool duringDecode : {false, true}) {
        SCOPED_TRACE(duringDecode ? "during decode" : "during transfer");
        auto* caller = vk::CreateObject("caller");
        Outcome out;
        std::string key = duringDecode ? "decode caller" : "transfer caller";
        // The caller is passed as owner, which ties the callbacks to its lifetime. The hanging
        // route keeps the first case in its transfer; the song route lets the second reach its
        // decode.
        Request(out, Url(duringDecode ? "/song.mp3" : "/hang.mp3"), key, "mp3", "", caller);
        if (duringDecode) {
            // The transfer ends at once; the decode needs at least one more frame.
            ASSERT_TRUE(RunUntil([&] { return !out.progress.empty() && out.progress.back() == 1.0f; }));
        } else {
            Frames(3);
        }
        // Reports made before the destruction are legitimate, so the later check is that this
        // number no longer grows.
        std::size_t reported = out.progress.size();
        vk::DestroyImmediate(caller);
        Frame();
        // Lets the hanging route answer after its caller is gone, so a callback that was still
        // attached would get its chance to run.
        srv.gate.Open();
        Settle();
        EXPECT_EQ(out.calls, 0);
        EXPECT_EQ(out.progress.size(), reported);
    }
}

TEST_F(WebRequestTest, SaveFileWritesPlainNamesOnly) {
    vk::Bytes data = {1, 2, 3};
    EXPECT_TRUE(WebRequest::SaveFile(data, "a.mid"));
    EXPECT_EQ(vk::ReadFileBytes(vk::CachePath("a.mid")), data);
    EXPECT_TRUE(log.Contains("INFO " + vk::CachePath("a.mid").string()));

    // Such names are refused and not cleaned up: unlike a request's key, "sub/inner.mid" does not
    // become a valid name here.
    for (std::string bad : {"", "..", "../escape.mid", "sub/inner.mid"}) {
        log.Clear();
        EXPECT_FALSE(WebRequest::SaveFile(data, bad)) << bad;
        EXPECT_TRUE(log.Contains("Save file error: ")) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.mid"));

    // A write that fails keeps nothing half-written and says why.
    std::filesystem::create_directories(vk::CacheDir() / "busy.mp3");
    log.Clear();
    // A folder already has this name, so the file cannot take its place and the write itself
    // fails, although the name is a valid one.
    EXPECT_FALSE(WebRequest::SaveFile(data, "busy.mp3"));
    EXPECT_TRUE(log.Contains("ERROR Save file error: "));
}

}  // namespace
