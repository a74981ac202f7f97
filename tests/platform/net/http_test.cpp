/*
 * Runs real HTTP requests against a server on the loopback interface in the same process, while
 * the engine's frames are stepped by hand. The fixture registers the routes and starts the server;
 * a test then builds a request, sends it and alternates socket waits with frames until the request
 * is done. Handlers run on the server's threads, so what they record for a test is guarded by a
 * mutex, and routes that must hold back a reply wait on the server's gate. The last two tests do
 * without the fixture, because they control when an engine exists.
 */
#include "platform/net/http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/engine/engine.hpp"
#include "platform/net/loopback_server.hpp"
#include "support/http_server.hpp"
#include "support/test_support.hpp"

namespace {

using vk::HttpOutcome;
using vk::HttpRequest;

using vktest::RefusingPort;

const std::string kHello = "hello there";

class HttpTest : public vktest::EngineTest {
protected:
    // Routes go in before the server starts. The file is written last, which is early enough
    // because no request is sent until the test body runs.
    void SetUp() override {
        auto& s = srv.server;
        s.Get("/hello",
              [](const httplib::Request&, httplib::Response& res) { res.set_content(kHello, "text/plain"); });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        s.Get("/boom", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        s.Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // Points at a real, readable file, so a client that followed the redirect would come back
        // with its contents instead of the empty body the test expects.
        s.Get("/to-file", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file://" + secretFile.string());
        });
        s.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1:1/");
        });
        // The gate stays open once opened, so later requests to this route are answered without
        // waiting.
        s.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            srv.gate.Wait();
            res.set_content(kHello, "text/plain");
        });
        // Half the body at once, the rest once the gate opens.
        s.Get("/halves", [this](const httplib::Request&, httplib::Response& res) {
            // The provider is called again with the offset reached so far. Offset 0 sends 1000 'a'
            // at once; offset 1000 waits for the gate and then sends 1000 'b', so progress rests
            // at 1000 / 2000 = 0.5 in between.
            res.set_content_provider(2000, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset >= 1000) srv.gate.Wait();
                                         std::string chunk(1000, offset == 0 ? 'a' : 'b');
                                         sink.write(chunk.data(), chunk.size());
                                         return true;
                                     });
        });
        // A few bytes of a long body, then nothing.
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Declares 100000 bytes but sends only 10, so the client knows that the body is
            // incomplete. The second call blocks on the gate, and its false return makes the
            // server give up the response.
            res.set_content_provider(100000, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) {
                                             srv.gate.Wait();
                                             return false;
                                         }
                                         sink.write("0123456789", 10);
                                         return true;
                                     });
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(3000, 'x'), "application/octet-stream");
        });
        // No declared length: only counting while receiving can stop it.
        s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            // Offsets 0, 1000 and 2000 each send a chunk and offset 3000 ends the body, so the
            // total is the same 3000 bytes as /big.
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= 3000) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::string chunk(1000, 'x');
                                                 sink.write(chunk.data(), chunk.size());
                                                 return true;
                                             });
        });
        s.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            // Runs on a server thread, so the test takes the same lock before it reads these
            // fields.
            std::lock_guard lock(mutex);
            contentType = req.get_header_value("Content-Type");
            // Inserting into a multimap keeps a field that arrives twice as two entries, so a
            // duplicate makes the comparison fail instead of being hidden.
            for (auto& [k, v] : req.params) received.emplace(k, v);
            res.set_content("ok", "text/plain");
        });
        srv.Start();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a test can ask for it.
        std::ofstream(secretFile) << "secret";
    }
    void TearDown() override { std::filesystem::remove(secretFile); }

    // The network runs in real time: step frames, waiting briefly on the
    // sockets between them, until done or the frame budget is spent.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 1500) {
        // The condition is tested before each step, so nothing is stepped if it already holds. It
        // is evaluated once more for the return value, so it must stay true when asked twice and
        // any side effects it has are repeated.
        for (int i = 0; i < maxFrames && !done(); ++i) {
            HttpRequest::WaitForActivity(5);
            Frame();
        }
        return done();
    }

    // Sends with a callback that counts its calls.
    std::shared_ptr<HttpRequest> Send(std::shared_ptr<HttpRequest> r, int& calls) {
        // The counter is captured by reference and must outlive the delivery of the callback. The
        // callback is attached before sending so that no completion can be missed.
        r->OnCompleted([&calls](HttpRequest&) { ++calls; }).Send();
        return r;
    }

    nettest::LoopbackServer srv;
    vktest::TempDir dir;
    // Built from dir, so it has to be declared after it.
    std::filesystem::path secretFile = dir.path() / "secret.txt";
    // Guards contentType and received, which the /form handler writes.
    std::mutex mutex;
    std::string contentType;
    std::multimap<std::string, std::string> received;
};

TEST_F(HttpTest, GetDeliversBodyOnceOnTheMainThread) {
    for (double timeout : {0.0, 2.0}) {
        SCOPED_TRACE(timeout);
        int calls = 0;
        std::thread::id callbackThread;
        // Starts at -1 so that the later check for a frame above 0 fails both when the callback
        // never ran and when it ran before the first step.
        long callbackFrame = -1;
        auto r = HttpRequest::Get(srv.Url("/hello"));
        r->SetTimeout(timeout)
            .OnCompleted([&](HttpRequest& done) {
                ++calls;
                callbackThread = std::this_thread::get_id();
                callbackFrame = engine.frameCount();
                EXPECT_TRUE(done.isDone());
            })
            .Send();
        // Sending only starts the transfer; completion has to come from a later step, even with a
        // server this close.
        EXPECT_FALSE(r->isDone());
        ASSERT_TRUE(RunUntil([&] { return r->isDone(); }));
        // A few more frames give a wrongly repeated callback the chance to show up in the count.
        Frames(3);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(callbackThread, std::this_thread::get_id());
        EXPECT_GT(callbackFrame, 0);
        EXPECT_EQ(r->outcome(), HttpOutcome::Success);
        EXPECT_EQ(r->responseCode(), 200);
        EXPECT_EQ(r->text(), kHello);
        EXPECT_EQ(r->error(), "");
        EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);
    }
}

TEST_F(HttpTest, ProgressFollowsTheBodyUpToOne) {
    auto r = HttpRequest::Get(srv.Url("/halves"));
    r->Send();
    std::vector<float> seen;
    // Records each reading as a side effect of being polled. The closed gate holds the body at its
    // first half, so the wait ends at exactly 0.5 with the request still open.
    auto note = [&] {
        seen.push_back(r->downloadProgress());
        return r->downloadProgress() >= 0.5f;
    };
    ASSERT_TRUE(RunUntil(note));
    EXPECT_FLOAT_EQ(r->downloadProgress(), 0.5f);
    EXPECT_FALSE(r->isDone());

    srv.gate.Open();
    ASSERT_TRUE(RunUntil([&] {
        seen.push_back(r->downloadProgress());
        return r->isDone();
    }));
    EXPECT_EQ(r->outcome(), HttpOutcome::Success);
    EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);
    EXPECT_EQ(r->text(), std::string(1000, 'a') + std::string(1000, 'b'));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], 0.0f);
        EXPECT_LE(seen[i], 1.0f);
        if (i > 0) {
            // The readings of both phases share one list, so a drop when the second half starts to
            // arrive would be caught too.
            EXPECT_GE(seen[i], seen[i - 1]);
        }
    }
}

TEST_F(HttpTest, OutcomesOfRepliesAndRefusals) {
    RefusingPort refusing;
    std::string closed = "http://127.0.0.1:" + std::to_string(refusing.port) + "/hello";
    struct Case {
        const char* name;
        std::string url;
        HttpOutcome outcome;
        // The status of the last reply received: 302 when a redirect's target was refused, and 0
        // when no server ever answered.
        long code;
        std::string body;
        std::string errorHas;
    };
    const Case cases[] = {
        {"404 keeps its body", srv.Url("/missing"), HttpOutcome::HttpError, 404, "not here", "404"},
        {"500", srv.Url("/boom"), HttpOutcome::HttpError, 500, "broken", "500"},
        {"redirect within http", srv.Url("/hop"), HttpOutcome::Success, 200, kHello, ""},
        // Refused before any connection is tried, so the error names the scheme.
        {"redirect to file:// refused", srv.Url("/to-file"), HttpOutcome::NetworkError, 302, "", "\"file\""},
        {"redirect to ftp refused", srv.Url("/to-ftp"), HttpOutcome::NetworkError, 302, "", "\"ftp\""},
        {"file:// refused", "file://" + secretFile.string(), HttpOutcome::NetworkError, 0, "", "\"file\""},
        {"ftp refused", "ftp://127.0.0.1:" + std::to_string(srv.port) + "/", HttpOutcome::NetworkError, 0, "",
         "\"ftp\""},
        {"refused connection", closed, HttpOutcome::NetworkError, 0, "", "connect"},
        {"not a url", "no scheme at all", HttpOutcome::NetworkError, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        auto r = Send(HttpRequest::Get(c.url), calls);
        ASSERT_TRUE(RunUntil([&] { return r->isDone(); }));
        Frame();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(r->outcome(), c.outcome);
        EXPECT_EQ(r->isNetworkError(), c.outcome == HttpOutcome::NetworkError);
        EXPECT_EQ(r->isHttpError(), c.outcome == HttpOutcome::HttpError);
        EXPECT_EQ(r->responseCode(), c.code);
        EXPECT_EQ(r->text(), c.body);
        // An HTTP error carries an error text as well as its body; only success leaves the text
        // empty.
        EXPECT_EQ(r->error().empty(), c.outcome == HttpOutcome::Success) << r->error();
        EXPECT_NE(r->error().find(c.errorHas), std::string::npos) << r->error();
    }
}

TEST_F(HttpTest, StalledTransfersEndAsNetworkErrors) {
    struct Case {
        const char* name;
        const char* path;
        double timeout;
        long lowSpeedBytes, lowSpeedSeconds;
    };
    // Each case sets one limit and leaves the other at 0, so each has to end the transfer by
    // itself. The gate stays shut throughout, so the server never finishes either reply.
    const Case cases[] = {
        {"no reply within the time-out", "/hang", 1.0, 0, 0},
        {"body stalls below the low speed", "/stall", 0, 1000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        auto r = HttpRequest::Get(srv.Url(c.path));
        r->SetTimeout(c.timeout).SetLowSpeedAbort(c.lowSpeedBytes, c.lowSpeedSeconds);
        Send(r, calls);
        ASSERT_TRUE(RunUntil([&] { return r->isDone(); }));
        // Failure is delivered through the same callback as success, and just as often: once.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(r->outcome(), HttpOutcome::NetworkError);
        EXPECT_FALSE(r->error().empty());
        EXPECT_TRUE(r->bytes().empty());  // the cut-off start of the body is not an answer
        EXPECT_LT(r->downloadProgress(), 1.0f);
    }
}

TEST_F(HttpTest, BodiesBeyondTheLimitAreCutOffWhileReceiving) {
    struct Case {
        const char* path;
        std::size_t limit;
        bool ok;
    };
    // The limit is inclusive: 3000 bytes pass at 3000 and fail at 2999. With 1500, the chunked
    // body goes over the limit within its second chunk, at 2000 bytes.
    const Case cases[] = {
        {"/big", 3000, true},          {"/big", 2999, false},
        {"/big-chunked", 3000, true},  {"/big-chunked", 2999, false},
        {"/big-chunked", 1500, false}, {"/big", 0, true},  // 0: no limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.limit));
        int calls = 0;
        auto r = HttpRequest::Get(srv.Url(c.path));
        r->SetMaxBodyBytes(c.limit);
        Send(r, calls);
        ASSERT_TRUE(RunUntil([&] { return r->isDone(); }));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(r->succeeded(), c.ok) << r->error();
        // A body over the limit is dropped whole; the part that had already arrived is not handed
        // out.
        EXPECT_EQ(r->bytes().size(), c.ok ? 3000u : 0u);
        if (!c.ok) {
            EXPECT_NE(r->error().find("larger than " + std::to_string(c.limit)), std::string::npos) << r->error();
        }
    }
    // Since 0 switches the limit off, the default has to be above it.
    EXPECT_GT(HttpRequest::kDefaultMaxBodyBytes, 0u);
}

TEST_F(HttpTest, FormPostArrivesDecoded) {
    // The names and values use characters that mean something in a form body. Unescaped, the name
    // "a&b=c" would split into two fields and the plus sign would arrive as a space.
    const std::string json = R"({"id":"","name":"Anonymous","sub":"Let's play...","score":150})";
    int calls = 0;
    auto r = Send(HttpRequest::PostForm(srv.Url("/form"), {{"data", json}, {"a&b=c", "Für Elise + 100% ~"}}),
                  calls);
    ASSERT_TRUE(RunUntil([&] { return r->isDone(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r->outcome(), HttpOutcome::Success) << r->error();
    EXPECT_EQ(r->text(), "ok");
    std::lock_guard lock(mutex);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that lets parameters such as a charset follow.
    EXPECT_EQ(contentType.rfind("application/x-www-form-urlencoded", 0), 0u) << contentType;
    std::multimap<std::string, std::string> expected{{"data", json}, {"a&b=c", "Für Elise + 100% ~"}};
    EXPECT_EQ(received, expected);
}

// Has no behaviour; it only gives a request an owner that can be destroyed.
struct Holder : vk::Component {};

TEST_F(HttpTest, DestroyedOwnerGetsNothing) {
    struct Case {
        const char* name;
        const char* path;
        bool immediate;  // destroyed at once after sending, else mid-transfer
    };
    // The order matters: the first case opens the gate for good, so the second uses a route that
    // doesn't need it closed.
    const Case cases[] = {
        {"destroyed mid-transfer", "/hang", false},
        {"destroyed right after sending", "/hello", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* go = vk::CreateObject("Owner");
        auto* owner = go->AddComponent<Holder>();
        int ownedCalls = 0, freeCalls = 0;
        auto owned = HttpRequest::Get(srv.Url(c.path));
        owned->SetOwner(owner);
        Send(owned, ownedCalls);
        auto free = Send(HttpRequest::Get(srv.Url("/hello")), freeCalls);
        if (c.immediate) {
            vk::DestroyImmediate(go);
        } else {
            // The frames get the transfer under way. The gate opens only after the destruction and
            // one more frame, so the reply cannot come in ahead of them.
            Frames(3);
            vk::Destroy(go);
            Frame();
            srv.gate.Open();
        }
        ASSERT_TRUE(RunUntil([&] { return owned->isDone() && free->isDone(); }));
        Frames(5);
        EXPECT_EQ(ownedCalls, 0);
        EXPECT_TRUE(owned->bytes().empty());
        // The request still ends, as a failure, so code polling isDone doesn't wait forever; only
        // the callback is withheld.
        EXPECT_EQ(owned->outcome(), HttpOutcome::NetworkError);
        EXPECT_EQ(freeCalls, 1);  // requests of other owners go on
        EXPECT_EQ(free->text(), kHello);
    }
}

// Start launches the routine, so url must be set before the first frame after the component is
// added. The local r keeps the request alive while the routine is suspended, and finished is set
// last so that whoever sees it true can read got.
struct Fetcher : vk::Component {
    std::string url;
    std::string got;
    bool finished = false;
    vk::Routine Fetch() {
        auto r = HttpRequest::Get(url);  // sent by the co_await
        co_await *r;
        got = r->text();
        finished = true;
    }
    void Start() override { StartCoroutine(Fetch()); }
};

TEST_F(HttpTest, RoutineAwaitsRequest) {
    auto* f = vk::CreateObject("Fetcher")->AddComponent<Fetcher>();
    f->url = srv.Url("/hello");
    ASSERT_TRUE(RunUntil([&] { return f->finished; }));
    EXPECT_EQ(f->got, kHello);
}

TEST_F(HttpTest, CallbackMayStartTheNextRequest) {
    std::shared_ptr<HttpRequest> second;
    auto first = HttpRequest::Get(srv.Url("/hop"));
    // Creates and sends a request from inside another's delivery, so the client must accept a new
    // transfer while it is still handing out a finished one.
    first
        ->OnCompleted([&](HttpRequest&) {
            second = HttpRequest::Get(srv.Url("/missing"));
            second->Send();
        })
        .Send();
    first.reset();  // the transfer keeps itself alive until delivered
    // second is null until the first callback has run, so it is tested before it is used.
    ASSERT_TRUE(RunUntil([&] { return second && second->isDone(); }));
    EXPECT_EQ(second->responseCode(), 404);
}

TEST(HttpEngine, TransfersEndWithTheirEngine) {
    nettest::LoopbackServer srv;
    srv.server.Get("/hang", [&](const httplib::Request&, httplib::Response& res) {
        srv.gate.Wait();
        res.set_content("late", "text/plain");
    });
    srv.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hi", "text/plain");
    });
    srv.Start();

    int calls = 0;
    std::shared_ptr<HttpRequest> orphan;
    {
        // The inner scope destroys the engine while the server still holds the reply. The request
        // outlives it through orphan and must then be done, failed and without a callback.
        vk::Engine engine(std::make_unique<vk::ManualClock>());
        orphan = HttpRequest::Get(srv.Url("/hang"));
        orphan->OnCompleted([&](HttpRequest&) { ++calls; }).Send();
        engine.StepFrames(3, 0.1);
    }
    EXPECT_TRUE(orphan->isDone());
    EXPECT_EQ(orphan->outcome(), HttpOutcome::NetworkError);
    EXPECT_EQ(calls, 0);

    // A later engine (likely at the same address) gets a working client of its own.
    for (int round = 0; round < 2; ++round) {
        vk::Engine engine(std::make_unique<vk::ManualClock>());
        auto r = HttpRequest::Get(srv.Url("/hello"));
        r->Send();
        // The bound turns a request that never finishes into a failed text check instead of a
        // hang.
        for (int i = 0; i < 1000 && !r->isDone(); ++i) {
            HttpRequest::WaitForActivity(5);
            engine.Step(0.1);
        }
        EXPECT_EQ(r->text(), "hi") << r->error();
    }
}

TEST(HttpEngine, SendWithoutEngineFailsAtOnce) {
    vktest::LogCapture log;
    // Engines of earlier tests must be gone, or the request would find one. With no engine there
    // are no frames to finish it later, so Send itself has to complete it.
    ASSERT_EQ(vk::Engine::Current(), nullptr);
    auto r = HttpRequest::Get("http://127.0.0.1:1/");
    r->Send();
    EXPECT_TRUE(r->isDone());
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_TRUE(log.Contains("ERROR"));
}

}  // namespace
