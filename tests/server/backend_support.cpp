/*
 * Prepares the databases and servers the back-end tests run on, and sends their requests.
 * StoreKindTest::SetUp settles a database address in url, Open turns that address into a store,
 * and Restart puts a server over the store on a loopback port. The order matters: without an
 * address there is nothing to open, so ServerTest::SetUp runs the base step first and stops if it
 * failed or skipped. The request helpers read the current port at each call and turn the answer
 * into a plain Reply. PostgreSQL tests in one process share a cluster and are kept apart by
 * schemas.
 */
#include "backend_support.hpp"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "server/secrets.hpp"

namespace vktest::backend {

namespace {

// Trailing newlines and spaces are cut because the address read this way gets more text appended
// to it, and a line end would land in its middle. A file that cannot be opened gives an empty
// string.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// A cluster this process started itself, stopped when the process ends.
struct OwnCluster {
    std::filesystem::path state;
    bool started = false;
    ~OwnCluster() {
        if (started)
            std::system(("'" VK_PG_SCRIPT "' stop '" + state.string() + "' >/dev/null 2>&1").c_str());
    }
};

// A "url" file wins over everything else. Failing that, the text of "absent" becomes the reason,
// and with neither file a general reason is given. whyNot is written only when no address is
// returned.
std::optional<std::string> FromState(const std::filesystem::path& state, std::string& whyNot) {
    if (std::filesystem::exists(state / "url")) return ReadFile(state / "url");
    whyNot = std::filesystem::exists(state / "absent") ? ReadFile(state / "absent")
                                                       : "the throwaway PostgreSQL cluster did not start";
    return std::nullopt;
}

}  // namespace

std::string KindName(const ::testing::TestParamInfo<const char*>& info) {
    return info.param;
}

std::optional<std::string> PostgresUrl(std::string& whyNot) {
    // A cluster named by the environment belongs to whoever started it: it is neither started nor
    // stopped here. An empty value counts as not set.
    if (const char* s = std::getenv("VELKARI_TEST_PG_STATE"); s && *s) return FromState(s, whyNot);
    static OwnCluster own;
    static std::once_flag once;
    // The start script runs once per process, and later calls only read the state folder again.
    // The process id in the folder's name keeps test binaries running at the same time apart.
    std::call_once(once, [] {
        own.state =
            std::filesystem::temp_directory_path() / ("velkari-pg-state-" + std::to_string(::getpid()));
        // Set before the script runs, so the stop script is called at exit even after a start that
        // failed halfway.
        own.started = true;
        std::system(("'" VK_PG_SCRIPT "' start '" + own.state.string() + "' >/dev/null 2>&1").c_str());
    });
    return FromState(own.state, whyNot);
}

void StoreKindTest::SetUp() {
    vk::server::InitSecrets();
    if (!postgres()) {
        url = "sqlite:" + (dir.path() / "backend.sqlite").string();
        return;
    }
    std::string why;
    auto base = PostgresUrl(why);
    if (!base) {
        // The variable turns a skip into a failure, for runs that must not pass without
        // PostgreSQL. Its mere presence counts, even with an empty value.
        if (std::getenv("VELKARI_REQUIRE_PG")) FAIL() << "PostgreSQL is required here: " << why;
        GTEST_SKIP() << "PostgreSQL tests skipped: " << why;
    }
    // A schema of its own per test: tests run side by side on one cluster.
    static std::atomic<int> counter{0};
    // Process 4242 gets t4242_0, then t4242_1. The leading letter is needed because an unquoted
    // SQL name cannot begin with a digit.
    std::string schema =
        std::string("t").append(std::to_string(::getpid())).append("_").append(std::to_string(counter++));
    PGconn* admin = PQconnectdb(base->c_str());
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
    PGresult* r = PQexec(admin, ("CREATE SCHEMA " + schema).c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(admin);
    PQclear(r);
    PQfinish(admin);
    // %3D is an encoded "=", so each connection starts with -csearch_path=t4242_0 and unqualified
    // table names resolve in that schema. The "?" opens the query part, so the base address must
    // not have one already.
    url = *base + "?options=-csearch_path%3D" + schema;
}

std::unique_ptr<vk::server::Store> StoreKindTest::Open() {
    std::string error;
    auto store = vk::server::OpenStore(url, error);
    // A fatal assertion cannot be used in a function that returns a value, so a failed open is
    // recorded and null goes back to the caller, who has to check it.
    EXPECT_TRUE(store) << error;
    return store;
}

Json Reply::json() const {
    // With exceptions off, a body that is not JSON gives a discarded value, for which is_object()
    // is false. An empty body ends the same way.
    auto j = Json::parse(body, nullptr, false);
    return j;
}

vk::server::ServerOptions ServerTest::Options() {
    vk::server::ServerOptions o;
    // The server shares the fixture's clock, so a test that moves it moves the server's time too,
    // also across a Restart.
    o.clock = clock;
    o.threads = 4;
    o.rotation = {7, 8, 9};
    return o;
}

void ServerTest::SetUp() {
    StoreKindTest::SetUp();
    // A skip or fatal failure in the base only returns from the base, so it has to be checked
    // again here.
    if (IsSkipped() || HasFatalFailure()) return;
    Restart();
}

void ServerTest::Restart() {
    // The old server goes before the store is opened again. url is unchanged, so the new store
    // finds the same data.
    server.reset();
    std::shared_ptr<vk::server::Store> store = Open();
    ASSERT_TRUE(store);
    server = std::make_unique<vk::server::BackendServer>(store, Options());
    // Port 0 asks the system for a free port, so the number may differ after each Restart.
    port = server->Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
}

void ServerTest::TearDown() {
    server.reset();
}

namespace {
Reply From(const httplib::Result& r) {
    Reply out;
    // Without a response the status stays 0, which keeps a broken connection distinct from an HTTP
    // error.
    if (!r) return out;
    out.status = r->status;
    out.body = r->body;
    out.contentType = r->get_header_value("Content-Type");
    return out;
}
httplib::Headers Auth(const std::string& token) {
    // An empty token sends no Authorization header at all, which is how a request without a
    // session is made.
    if (token.empty()) return {};
    return {{"Authorization", "Bearer " + token}};
}
}  // namespace

Reply ServerTest::Get(const std::string& path, const std::string& token) {
    httplib::Client c = LoopbackClient(port);
    return From(c.Get(path, Auth(token)));
}

Reply ServerTest::PostBody(const std::string& path, const std::string& body, const std::string& contentType,
                           const std::string& token) {
    httplib::Client c = LoopbackClient(port);
    return From(c.Post(path, Auth(token), body, contentType));
}

Reply ServerTest::PostJson(const std::string& path, const Json& body, const std::string& token) {
    return PostBody(path, body.dump(), "application/json", token);
}

Reply ServerTest::AddMe(const std::string& data) {
    httplib::Client c = LoopbackClient(port);
    httplib::Params form{{"data", data}};
    return From(c.Post("/addme", form));
}

Reply ServerTest::Call(const std::string& function, const Json& params, const std::string& token) {
    return PostJson("/functions/" + function, params, token);
}

std::pair<std::string, std::string> ServerTest::Register(const std::string& name,
                                                         const std::string& password) {
    Reply r = PostJson("/auth/register", {{"name", name}, {"password", password}});
    EXPECT_EQ(r.status, 200) << r.body;
    Json j = r.json();
    // A refused registration gives two empty strings. A reply with an id is expected to carry a
    // token as well.
    if (!j.is_object() || !j.contains("id")) return {};
    return {j["id"].get<std::string>(), j["token"].get<std::string>()};
}

}  // namespace vktest::backend
