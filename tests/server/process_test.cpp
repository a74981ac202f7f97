// velkari-server as its own program: flags, SIGTERM, restarts, the friends
// command, and SIGKILL at random moments while scores are posted.
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "backend_support.hpp"
#include "support/server_process.hpp"

namespace vktest::backend {
namespace {

// For runs that finish by themselves, such as a refused command line or the friends command. It
// blocks until the program ends and returns its exit code.
int RunToEnd(std::vector<std::string> args) {
    ServerProcess p(std::move(args));
    return p.Wait();
}

// A file that cannot be opened gives an empty string and no error, so a caller that checks for the
// absence of a text must first check that something expected is there.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProcessTest : public StoreKindTest {
  protected:
    // The rate flag goes in front of the test's own flags. The rate is set very high because these
    // tests run against real time, where the limit on /addme could otherwise turn posts away.
    std::vector<std::string> Args(std::vector<std::string> more = {}) {
        more.insert(more.begin(), {"--addme-rate", "1000000"});
        return LoopbackArgs(url, std::move(more));
    }
};

TEST_P(ProcessTest, SigtermEndsCleanlyAndARestartKeepsEverything) {
    // Declared outside the block because both must outlive the first server: the second one is
    // asked with the same token and id.
    std::string token, id;
    {
        ServerProcess server(Args({"--rotation", "31"}));
        int port = server.WaitForPort();
        ASSERT_GT(port, 0);
        httplib::Client c = LoopbackClient(port);
        ASSERT_EQ(
            c.Post("/addme", httplib::Params{{"data", R"({"id":"d1","name":"Ann","sub":"hi","score":77})"}})
                ->status,
            200);
        Account ann = RegisterPlayer(port, "Ann");
        ASSERT_TRUE(ann.ok()) << ann.error;
        token = ann.token;
        id = ann.id;
        // A profile of just two fields is enough for Login. The 3 is what the login after the
        // restart must bring back.
        Json raw{{"user_data_raw", Json{{"facebook_id", id}, {"exp", 3}}.dump()}};
        ASSERT_EQ(
            c.Post("/functions/Login", {{"Authorization", "Bearer " + token}}, raw.dump(), "application/json")
                ->status,
            200);
        server.Signal(SIGTERM);
        // Wait reports death by a signal as 128 plus its number, as the SIGKILL test below shows.
        // A 0 therefore means that the program handled SIGTERM and ended by its own exit.
        EXPECT_EQ(server.Wait(), 0);
    }
    ServerProcess again(Args());
    int port = again.WaitForPort();
    ASSERT_GT(port, 0);
    httplib::Client c = LoopbackClient(port);
    Json list = Json::parse(c.Get("/challengelist")->body);
    EXPECT_EQ(list["data"], Json::parse(R"([{"id":"d1","name":"Ann","sub":"hi","score":77}])"));
    auto me = c.Get("/graph/me?fields=id,name", {{"Authorization", "Bearer " + token}});
    ASSERT_EQ(me->status, 200);
    EXPECT_EQ(Json::parse(me->body)["name"], "Ann");
    // No exp is sent this time, so the 3 in the answer can only come from the database. The
    // result_code 2 says that a stored profile was found.
    Json raw{{"user_data_raw", Json{{"facebook_id", id}}.dump()}};
    auto login =
        c.Post("/functions/Login", {{"Authorization", "Bearer " + token}}, raw.dump(), "application/json");
    EXPECT_EQ(Json::parse(login->body)["result_code"], 2);
    EXPECT_EQ(Json::parse(login->body)["data"]["exp"], 3);
}

TEST_P(ProcessTest, FriendsCommandLinksTwoAccountsByName) {
    ServerProcess server(Args());
    int port = server.WaitForPort();
    ASSERT_GT(port, 0);
    httplib::Client c = LoopbackClient(port);
    Account ann = RegisterPlayer(port, "Ann"), bob = RegisterPlayer(port, "Bob");
    ASSERT_TRUE(ann.ok()) << ann.error;
    ASSERT_TRUE(bob.ok()) << bob.error;
    const std::string token = ann.token;
    // While the server runs: the command shares its database.
    EXPECT_EQ(RunToEnd({"--database", url, "friends", "add", "Ann", "Bob"}), 0);
    EXPECT_EQ(RunToEnd({"--database", url, "friends", "add", "Bob", "Ann"}), 0) << "again is not an error";
    EXPECT_EQ(RunToEnd({"--database", url, "friends", "add", "Ann", "Nobody"}), 1);
    EXPECT_EQ(RunToEnd({"--database", url, "friends", "add", "Ann", "Ann"}), 1);
    EXPECT_EQ(RunToEnd({"--database", url, "friends", "add", "Ann"}), 2);
    Json friends =
        Json::parse(c.Get("/graph/me/friends?fields=id,name", {{"Authorization", "Bearer " + token}})->body);
    // The running server must see the link without a restart. Adding the pair in both orders must
    // still leave a single entry.
    ASSERT_EQ(friends["data"].size(), 1u);
    EXPECT_EQ(friends["data"][0]["name"], "Bob");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProcessTest, ::testing::ValuesIn(kKinds), KindName);

TEST(ServerProgram, RefusesBadFlagsAndAddresses) {
    TempDir dir;
    std::string db = "sqlite:" + (dir.path() / "x.sqlite").string();
    // Code 2 stands for a command line that cannot be accepted: a missing value, an unknown flag
    // or command, a port above 65535. The mysql address is the one case with code 1, since its
    // flags are complete and it is the database that cannot be used.
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"--listen", "nowhere"}, 2}, {{"--listen", "127.0.0.1:99999"}, 2},
        {{"--database"}, 2},          {{"--database", "mysql://x", "--listen", "127.0.0.1:0"}, 1},
        {{"--rotation", "a,b"}, 2},   {{"--threads", "0"}, 2},
        {{"--frobnicate"}, 2},        {{"--database", db, "dance"}, 2},
    };
    // RunToEnd waits for the exit, so a case added here must be one that the program refuses by
    // itself; a server that started would keep running.
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(RunToEnd(c.args), c.code) << joined;
    }
    EXPECT_EQ(RunToEnd({"--help"}), 0);
}

TEST(ServerProgram, TheLogHoldsNoPasswordTokenOrRawOutsideText) {
    // The log lies in the temporary directory and is read only after the process has ended, when
    // nothing more can be written to it.
    TempDir dir;
    auto log = dir.path() / "server.log";
    std::string token;
    {
        ServerProcess server(
            LoopbackArgs("sqlite:" + (dir.path() / "x.sqlite").string(), {"--log", log.string()}));
        int port = server.WaitForPort();
        ASSERT_GT(port, 0);
        httplib::Client c = LoopbackClient(port);
        Account made = RegisterPlayer(port, "Ann\u00e9", "hunter2hunter2");
        ASSERT_TRUE(made.ok()) << made.error;
        token = made.token;
        c.Post("/auth/login", R"({"name":"Ann\u00e9","password":"wrong-hunter3"})", "application/json");
        c.Get("/graph/me", {{"Authorization", "Bearer " + token}});
        c.Post("/functions/Login", {{"Authorization", "Bearer " + token}}, "{", "application/json");
        // The doubled backslash leaves the JSON escape \n in the text, which becomes a real line
        // break once parsed. The %0a in the next request does the same by way of the URL. Copied
        // into the log unchanged, either would begin a line of its own.
        c.Post("/addme", httplib::Params{{"data", "{\"name\":\"x\\nFORGED line\",\"score\":1}"}});
        c.Get("/graph/1/picture?type=%0aFORGED");
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(), 0);
    }
    std::string text = Slurp(log);
    // This comes first because the checks after it look for absent text and would pass on an empty
    // log. The closing line also shows that the log was written to the end.
    EXPECT_NE(text.find("velkari-server stopped"), std::string::npos) << text;
    for (const std::string& secret : {std::string("hunter2hunter2"), std::string("wrong-hunter3"), token})
        EXPECT_EQ(text.find(secret), std::string::npos) << "secret in the log:\n" << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 only tests whether the line starts with the prefix. A line break
        // let through from outside would leave a line without a level in front, and that fails
        // here.
        EXPECT_TRUE(line.rfind("INFO ", 0) == 0 || line.rfind("WARN ", 0) == 0 ||
                    line.rfind("ERROR ", 0) == 0)
            << "a line not written by the server: " << line;
        EXPECT_EQ(line.find("FORGED"), std::string::npos) << line;
    }
}

// Posts scores while the program is killed at random moments; every
// acknowledged post must be there afterwards and the file must stay sound.
TEST(ServerProgram, SigkillLosesNoAcknowledgedPostAndLeavesTheDatabaseReadable) {
    TempDir dir;
    std::string path = (dir.path() / "crash.sqlite").string();
    const std::vector<std::string> args =
        LoopbackArgs("sqlite:" + path, {"--addme-rate", "1000000", "--threads", "4"});
    // The fixed seed repeats the same series of kill thresholds on each run of the test. The exact
    // moment of each kill still varies with the scheduling.
    std::mt19937 random(20261230);
    std::vector<std::pair<std::string, int>> acked;
    int unacked = 0;
    constexpr int kRuns = 200;
    for (int run = 0; run < kRuns; ++run) {
        // The runs share one database file, so each start after the first has to open what the
        // kill before it left behind.
        ServerProcess server(args);
        int port = server.WaitForPort();
        ASSERT_GT(port, 0) << "run " << run << ": the database no longer opens";
        // Kill once this many posts were acknowledged, with the next one in flight.
        int killAfter = std::uniform_int_distribution<int>(0, 30)(random);
        // The mutex guards count, and acked and unacked as well while the poster runs. The main
        // thread reads those two only after the join.
        std::mutex m;
        std::condition_variable cv;
        int count = 0;
        std::thread poster([&] {
            httplib::Client c = LoopbackClient(port);
            // Even runs keep one connection open, odd runs open a new one for each post, so kills
            // hit both patterns.
            c.set_keep_alive(run % 2 == 0);
            // The loop has no end of its own; it stops at the first post that fails, which the
            // kill brings about.
            for (int i = 0;; ++i) {
                // Run and counter make the id unique, such as r3-5, so no later post can replace
                // an entry that the final check looks up. The modulo keeps the score below the
                // upper bound of 10000000: run 2, post 3 gives 15838 + 314187 = 330025.
                std::string id = "r" + std::to_string(run) + "-" + std::to_string(i);
                int score = (run * 7919 + i * 104729) % 10'000'000;
                Json entry{{"id", id}, {"name", "n"}, {"sub", ""}, {"score", score}};
                auto r = c.Post("/addme", httplib::Params{{"data", entry.dump()}});
                // The lock is taken only after the reply is in, so the main thread can wake and
                // kill while a later post is under way.
                std::lock_guard lock(m);
                // A post without a 200 may or may not have been stored. It promises nothing, so it
                // is only counted and never looked up.
                if (!r || r->status != 200) {
                    ++unacked;
                    break;
                }
                acked.emplace_back(id, score);
                ++count;
                cv.notify_all();
            }
        });
        {
            std::unique_lock lock(m);
            // The predicate covers acknowledgements that came before the wait began. With a
            // threshold of 0 it holds at once, and the kill may come before the first answer.
            cv.wait(lock, [&] { return count >= killAfter; });
        }
        // SIGKILL cannot be caught, so the server gets no chance to flush anything. What it has
        // acknowledged must already be in the file.
        server.Signal(SIGKILL);
        EXPECT_EQ(server.Wait(), 128 + SIGKILL);
        // The poster uses this run's port, mutex, condition variable and count by reference, so it
        // has to end before they go out of scope.
        poster.join();
    }
    // Each poster stops after exactly one failed post, so 200 runs must give 200.
    EXPECT_EQ(unacked, kRuns);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    // SQLite answers this check with a single row saying ok when it finds no damage.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_stmt* find = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT score FROM challenge_entries WHERE player_id = ?", -1, &find, nullptr),
        SQLITE_OK);
    int lost = 0;
    for (const auto& [id, score] : acked) {
        sqlite3_bind_text(find, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        // A missing row and a wrong score both count as lost.
        if (sqlite3_step(find) != SQLITE_ROW || sqlite3_column_int(find, 0) != score) ++lost;
        // A statement that has been stepped must be reset before new text can be bound to it for
        // the next id.
        sqlite3_reset(find);
    }
    sqlite3_finalize(find);
    sqlite3_close(db);
    EXPECT_EQ(lost, 0) << "of " << acked.size() << " acknowledged posts";
    // Guards the check above from passing on an almost empty list. The thresholds from 0 to 30
    // average 15, so about 3000 posts can be expected over 200 runs.
    EXPECT_GT(acked.size(), static_cast<std::size_t>(kRuns)) << "the runs posted too little to show anything";
}

}  // namespace
}  // namespace vktest::backend
