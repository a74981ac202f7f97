/*
 * Keeps the server's challenge scores, accounts, sessions, friends, profiles and song scores in
 * PostgreSQL, calling libpq through function pointers looked up at run time. OpenPostgresStore
 * builds the store, whose constructor connects and settles the schema first, so a bad address
 * fails there and not in a later call. Each store call leases a connection from a shared free
 * list, runs its SQL as prepared statements, copies the rows out and gives the connection back on
 * leaving. Writes that must stand or fall together run in a transaction object declared after the
 * lease, so that it ends before the connection is returned.
 */
#include <libpq-fe.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/engine/lazy_library.hpp"
#include "server/store.hpp"

namespace vk::server {

namespace {

// libpq's calls, through the library opened when a Postgres store is first
// opened: the game embeds this server but seldom uses Postgres, and linked in
// libpq (with its Kerberos, LDAP and TLS) would load at every start.
struct PqApi {
    // The types come from libpq's own header, so a call through this table is checked like a
    // direct one, while decltype by itself leaves the linker nothing to resolve.
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQcmdTuples) cmdTuples = nullptr;
    decltype(&::PQconnectdb) connectdb = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQexecPrepared) execPrepared = nullptr;
    decltype(&::PQfinish) finish = nullptr;
    decltype(&::PQgetisnull) getisnull = nullptr;
    decltype(&::PQgetlength) getlength = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQprepare) prepare = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQsetNoticeProcessor) setNoticeProcessor = nullptr;
    decltype(&::PQstatus) status = nullptr;
};

// Null, with the reason in *error, when libpq or one of its calls is missing.
const PqApi* Pq(std::string* error) {
    // The outcome of the single attempt serves the whole process. A failed load is remembered with
    // its reason and is not tried again.
    static PqApi api;
    static bool ok = false;
    static std::string why;
    static std::once_flag once;
    std::call_once(once, [] {
        // Static because the pointers kept in api lead into this library and are used for as long
        // as the process runs.
        static LazyLibrary lib("libpq.so.5");
        LazyLibrary::Calls get(lib);
        get(api.clear, "PQclear");
        get(api.cmdTuples, "PQcmdTuples");
        get(api.connectdb, "PQconnectdb");
        get(api.errorMessage, "PQerrorMessage");
        get(api.exec, "PQexec");
        get(api.execPrepared, "PQexecPrepared");
        get(api.finish, "PQfinish");
        get(api.getisnull, "PQgetisnull");
        get(api.getlength, "PQgetlength");
        get(api.getvalue, "PQgetvalue");
        get(api.ntuples, "PQntuples");
        get(api.prepare, "PQprepare");
        get(api.resultStatus, "PQresultStatus");
        get(api.setNoticeProcessor, "PQsetNoticeProcessor");
        get(api.status, "PQstatus");
        // Read after the last lookup, so that the answer covers them all.
        ok = get.ok();
        why = get.why();
    });
    if (!ok && error) *error = why;
    // The table is handed out only when complete, so callers need not test single pointers.
    return ok ? &api : nullptr;
}

// For code that runs once a connection has been attempted: Connect has then seen Pq succeed, and
// that outcome never changes. Called earlier with libpq missing, this would dereference null.
const PqApi& pq() { return *Pq(nullptr); }

const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS challenge_entries (
  day TEXT NOT NULL, player_id TEXT NOT NULL, name TEXT NOT NULL, sub TEXT NOT NULL,
  score INTEGER NOT NULL, posted BIGINT NOT NULL, PRIMARY KEY (day, player_id));
CREATE INDEX IF NOT EXISTS challenge_by_score ON challenge_entries (day, score DESC, posted, player_id);
CREATE TABLE IF NOT EXISTS accounts (
  id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL UNIQUE, email TEXT NOT NULL,
  password_hash TEXT NOT NULL, created BIGINT NOT NULL, picture BYTEA);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY, account_id BIGINT NOT NULL REFERENCES accounts (id), created BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS friends (
  a BIGINT NOT NULL REFERENCES accounts (id), b BIGINT NOT NULL REFERENCES accounts (id), PRIMARY KEY (a, b));
CREATE TABLE IF NOT EXISTS profiles (
  facebook_id TEXT PRIMARY KEY, facebook_name TEXT NOT NULL, country TEXT NOT NULL,
  exp BIGINT NOT NULL, total_ranking BIGINT NOT NULL, total_crown INTEGER NOT NULL,
  total_star BIGINT NOT NULL, is_vip INTEGER NOT NULL, data TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS profiles_by_rank ON profiles (total_crown DESC, total_ranking DESC, facebook_id);
CREATE INDEX IF NOT EXISTS profiles_by_figure ON profiles (total_ranking);
CREATE TABLE IF NOT EXISTS song_scores (
  song_id INTEGER NOT NULL, facebook_id TEXT NOT NULL, facebook_name TEXT NOT NULL,
  exp BIGINT NOT NULL, score INTEGER NOT NULL, is_vip INTEGER NOT NULL, PRIMARY KEY (song_id, facebook_id));
CREATE INDEX IF NOT EXISTS song_scores_by_score ON song_scores (song_id, score DESC, facebook_id);
)sql";

// A query's result, freed with it.
class Result {
  public:
    // Takes ownership of r, which may be null when libpq runs out of memory. PQresultStatus
    // reports null as a fatal error, so the status checks in Conn cover that case too.
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { pq().clear(r_); }
    // Empties the source so that only one of the two frees the result; PQclear does nothing with
    // the null left behind.
    Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    Result(const Result&) = delete;
    int rows() const { return pq().ntuples(r_); }
    std::string Text(int row, int col) const {
        // Built from pointer and length, because a binary value may contain zero bytes. A null
        // column also comes out as an empty string, and IsNull tells the two apart.
        return std::string(pq().getvalue(r_, row, col), static_cast<std::size_t>(pq().getlength(r_, row, col)));
    }
    // Needs a result in text format and a column that is not null, since stoll throws on text
    // without digits.
    std::int64_t Int(int row, int col) const { return std::stoll(Text(row, col)); }
    bool IsNull(int row, int col) const { return pq().getisnull(r_, row, col) != 0; }
    ExecStatusType status() const { return pq().resultStatus(r_); }
    long Affected() const {
        const char* n = pq().cmdTuples(r_);
        // libpq gives the count as text: "2" after two inserted rows, and an empty string for a
        // command that has no count, which is taken as 0.
        return n && *n ? std::atol(n) : 0;
    }

  private:
    PGresult* r_;
};

// Parameters of one query: text values, or bytes where binary is set.
struct Param {
    // These constructors convert implicitly, so a call can list strings and integers side by side
    // in braces. Integers travel as decimal text, which the server reads as the type its
    // placeholder needs.
    Param(const std::string& s) : value(s) {}
    Param(const char* s) : value(s) {}
    Param(std::int64_t v) : value(std::to_string(v)) {}
    Param(std::int32_t v) : value(std::to_string(v)) {}
    // Binary format sends the bytes with their length. Sent as text, a picture would end at its
    // first zero byte and have its backslashes read as escapes.
    static Param Bytes(const std::string& s) {
        Param p(s);
        p.binary = true;
        return p;
    }
    std::string value;
    bool binary = false;
};

// Every connection starts here, which is why the library check sits here and the rest of the code
// can use pq(). PQconnectdb waits for the outcome and returns an object even when the attempt
// failed, so the caller has to look at the status.
PGconn* Connect(const std::string& url) {
    std::string why;
    if (!Pq(&why)) throw StoreError("postgresql: " + why);
    return pq().connectdb(url.c_str());
}

// One connection and the statements prepared on it. It has no lock of its own, so it must be used
// by one thread at a time, which leasing ensures.
class Conn {
  public:
    explicit Conn(const std::string& url) : pg_(Connect(url)) {
        if (!pg_ || pq().status(pg_) != CONNECTION_OK) {
            // The message belongs to the connection and has to be copied before PQfinish frees it.
            // The cleanup is done here because no destructor runs for an object whose constructor
            // throws.
            std::string why = pg_ ? pq().errorMessage(pg_) : "out of memory";
            pq().finish(pg_);
            pg_ = nullptr;
            while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
            throw StoreError("postgresql: " + why);
        }
        // "already exists, skipping" and the like are not worth a line.
        pq().setNoticeProcessor(
            pg_, [](void*, const char*) {}, nullptr);
    }
    ~Conn() { pq().finish(pg_); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    // Reads the state libpq noted at its last use of the connection and asks the server nothing,
    // so a link lost while idle shows only after a query has failed on it.
    bool broken() const { return pq().status(pg_) != CONNECTION_OK; }

    // Runs one statement, with $1 standing for the first of params. The cache is keyed by the
    // pointer and not by the text, so sql must be a string literal or something equally lasting
    // and unchanging. binaryResult applies to every column, and Int cannot read such a result.
    Result Exec(const char* sql, std::initializer_list<Param> params = {}, bool binaryResult = false) {
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const Param& p : params) {
            // Only pointers are kept. The strings belong to params, which lives until this call
            // returns.
            values.push_back(p.value.c_str());
            lengths.push_back(static_cast<int>(p.value.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
        // Each statement is prepared once per connection: no parse and plan per call.
        auto [it, fresh] =
            prepared_.try_emplace(sql, std::string("q").append(std::to_string(prepared_.size())));
        // The name is the number of statements cached before this one: q0, then q1, then q2. For a
        // statement already cached, try_emplace keeps the old name and ignores the new.
        if (fresh) {
            // No parameter types are given, so the server infers each from where its placeholder
            // stands.
            Result made(pq().prepare(pg_, it->second.c_str(), sql, static_cast<int>(values.size()), nullptr));
            if (made.status() != PGRES_COMMAND_OK) {
                // Forgets the statement so that a later call prepares it again instead of running
                // a name the server does not know. The entry is the newest, so its number can be
                // reused without a clash.
                prepared_.erase(it);
                std::string why = pq().errorMessage(pg_);
                while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
                throw StoreError("postgresql: " + why);
            }
        }
        Result r(pq().execPrepared(pg_, it->second.c_str(), static_cast<int>(values.size()), values.data(),
                                lengths.data(), formats.data(), binaryResult ? 1 : 0));
        auto status = r.status();
        // Statements without rows end in COMMAND_OK, and those that can return rows in TUPLES_OK,
        // even with none. Anything else counts as a failure.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string why = pq().errorMessage(pg_);
            while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
            throw StoreError("postgresql: " + why);
        }
        return r;
    }
    // Several statements, no parameters (the schema).
    void ExecScript(const char* sql) {
        // PQexec is used because a prepared statement can hold only one command. It stops at the
        // first command that fails and returns the last result, so one status check covers the
        // script.
        Result r(pq().exec(pg_, sql));
        auto status = r.status();
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw StoreError(std::string("postgresql: ") + pq().errorMessage(pg_));
    }

  private:
    PGconn* pg_;
    std::unordered_map<const char*, std::string> prepared_;
};

// Can be called from several threads at once: each call works on a connection of its own, and the
// only state that changes between calls is the free list, guarded by mutex_.
class PostgresStore final : public Store {
  public:
    explicit PostgresStore(std::string url) : url_(std::move(url)) {
        // Destruction runs backwards, so on a throw tx rolls back first and only then does c
        // return the connection. Every method that uses both needs this order.
        Lease c(*this);
        Tx tx(*c);
        // Copies of the server starting together create the schema once.
        c->Exec("SELECT pg_advisory_xact_lock(7463021)");
        // Runs under the lock, which lasts until the transaction ends. A second server waits for
        // it, then finds the version row written by the first and skips the schema.
        c->Exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        auto r = c->Exec("SELECT value FROM meta WHERE key = 'schema_version'");
        if (r.rows() > 0) {
            std::int64_t version = r.Int(0, 0);
            // Tables laid out by a newer server may not fit the queries below, so the store
            // refuses to open.
            if (version > kSchemaVersion)
                throw StoreError("database schema " + std::to_string(version) +
                                 " is newer than this server's (" + std::to_string(kSchemaVersion) + ")");
        } else {
            // The tables and the version row are committed together. A failure halfway leaves
            // neither, and the next start begins afresh.
            c->ExecScript(kSchema);
            c->Exec("INSERT INTO meta (key, value) VALUES ('schema_version', $1)",
                    {std::to_string(kSchemaVersion)});
        }
        tx.Commit();
    }

    int SchemaVersion() override {
        Lease c(*this);
        auto r = c->Exec("SELECT value FROM meta WHERE key = 'schema_version'");
        return r.rows() ? static_cast<int>(r.Int(0, 0)) : 0;
    }

    std::int32_t AddChallengeEntry(const std::string& day, const ChallengeEntry& e,
                                   std::int64_t nowMs) override {
        Lease c(*this);
        // One statement inserts or improves, so two posts for the same player cannot both act on
        // an old score. With 900 stored, 950 replaces the row and returns 950, while 850 fails the
        // WHERE and returns no row. An equal score changes nothing either, so the earlier time of
        // posting is kept.
        auto r = c->Exec(
            "INSERT INTO challenge_entries (day, player_id, name, sub, score, posted) VALUES ($1, $2, $3, "
            "$4, $5, $6) "
            "ON CONFLICT (day, player_id) DO UPDATE SET name = excluded.name, sub = excluded.sub, "
            "score = excluded.score, posted = excluded.posted WHERE excluded.score > challenge_entries.score "
            "RETURNING score",
            {day, e.id, e.name, e.sub, e.score, nowMs});
        if (r.rows() > 0) return static_cast<std::int32_t>(r.Int(0, 0));
        // No row came back because the stored score is at least as good, so that score is fetched
        // as the answer: 900 in the example above.
        auto q =
            c->Exec("SELECT score FROM challenge_entries WHERE day = $1 AND player_id = $2", {day, e.id});
        return q.rows() ? static_cast<std::int32_t>(q.Int(0, 0)) : e.score;
    }

    std::vector<ChallengeEntry> ChallengeList(const std::string& day, int limit) override {
        Lease c(*this);
        // Equal scores are ordered by who posted first, then by id, so the list has one definite
        // order.
        auto r = c->Exec(
            "SELECT player_id, name, sub, score FROM challenge_entries WHERE day = $1 "
            "ORDER BY score DESC, posted, player_id LIMIT $2",
            {day, std::int64_t{limit}});
        std::vector<ChallengeEntry> out;
        for (int i = 0; i < r.rows(); ++i)
            out.push_back({r.Text(i, 0), r.Text(i, 1), r.Text(i, 2), static_cast<std::int32_t>(r.Int(i, 3))});
        return out;
    }

    std::optional<std::int64_t> CreateAccount(const std::string& name, const std::string& email,
                                              const std::string& hash, std::int64_t nowMs) override {
        Lease c(*this);
        // The unique name decides in the insert itself, with no separate check that another
        // request could slip past. A taken name returns no row and gives nullopt. The attempt
        // still uses up a number of the id sequence, so ids can have gaps.
        auto r = c->Exec(
            "INSERT INTO accounts (name, email, password_hash, created) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (name) DO NOTHING RETURNING id",
            {name, email, hash, nowMs});
        if (r.rows() == 0) return std::nullopt;
        return r.Int(0, 0);
    }

    std::optional<Account> AccountByName(const std::string& name) override {
        Lease c(*this);
        auto r = c->Exec("SELECT id, name, email, password_hash FROM accounts WHERE name = $1", {name});
        if (r.rows() == 0) return std::nullopt;
        return Account{r.Int(0, 0), r.Text(0, 1), r.Text(0, 2), r.Text(0, 3)};
    }

    std::optional<Account> AccountById(std::int64_t id) override {
        Lease c(*this);
        auto r = c->Exec("SELECT id, name, email, password_hash FROM accounts WHERE id = $1", {id});
        if (r.rows() == 0) return std::nullopt;
        return Account{r.Int(0, 0), r.Text(0, 1), r.Text(0, 2), r.Text(0, 3)};
    }

    void AddSession(const std::string& tokenHash, std::int64_t accountId, std::int64_t nowMs) override {
        Lease c(*this);
        // An account id that does not exist, or a hash already stored, breaks a constraint and is
        // thrown as StoreError.
        c->Exec("INSERT INTO sessions (token_hash, account_id, created) VALUES ($1, $2, $3)",
                {tokenHash, accountId, nowMs});
    }

    std::optional<std::int64_t> SessionAccount(const std::string& tokenHash) override {
        Lease c(*this);
        auto r = c->Exec("SELECT account_id FROM sessions WHERE token_hash = $1", {tokenHash});
        if (r.rows() == 0) return std::nullopt;
        return r.Int(0, 0);
    }

    void DeleteSession(const std::string& tokenHash) override {
        Lease c(*this);
        c->Exec("DELETE FROM sessions WHERE token_hash = $1", {tokenHash});
    }

    bool AddFriends(std::int64_t a, std::int64_t b) override {
        Lease c(*this);
        // Both directions are stored, so Friends needs to look at column a only. For 3 and 7 the
        // rows are (3, 7) and (7, 3) with a count of 2; repeating the call inserts none and
        // returns false.
        auto r =
            c->Exec("INSERT INTO friends (a, b) VALUES ($1, $2), ($2, $1) ON CONFLICT DO NOTHING", {a, b});
        return r.Affected() > 0;
    }

    std::vector<Account> Friends(std::int64_t accountId, int limit) override {
        Lease c(*this);
        auto r = c->Exec(
            "SELECT accounts.id, accounts.name FROM friends JOIN accounts ON accounts.id = friends.b "
            "WHERE friends.a = $1 ORDER BY accounts.name, accounts.id LIMIT $2",
            {accountId, std::int64_t{limit}});
        std::vector<Account> out;
        // The query reads only id and name, so email and password hash stay empty in these
        // accounts.
        for (int i = 0; i < r.rows(); ++i) out.push_back(Account{r.Int(i, 0), r.Text(i, 1), {}, {}});
        return out;
    }

    void SetPicture(std::int64_t accountId, const std::string& png) override {
        Lease c(*this);
        // An unknown id matches no row, which is not reported.
        c->Exec("UPDATE accounts SET picture = $1 WHERE id = $2", {Param::Bytes(png), accountId});
    }

    std::optional<std::string> Picture(std::int64_t accountId) override {
        Lease c(*this);
        // Asks for binary so that Text gives back the stored bytes; in text format a BYTEA arrives
        // escaped.
        auto r = c->Exec("SELECT picture FROM accounts WHERE id = $1", {accountId}, true);
        // An unknown account and an account without a picture give the same answer.
        if (r.rows() == 0 || r.IsNull(0, 0)) return std::nullopt;
        return r.Text(0, 0);
    }

    std::optional<PlayerProfile> Profile(const std::string& facebookId) override {
        Lease c(*this);
        auto r = c->Exec(
            "SELECT facebook_id, facebook_name, country, exp, total_ranking, total_star, total_crown, "
            "is_vip, data "
            "FROM profiles WHERE facebook_id = $1",
            {facebookId});
        if (r.rows() == 0) return std::nullopt;
        return ReadProfile(r, 0, true);
    }

    bool SaveProfile(const PlayerProfile& p, const std::vector<SongBest>& songs, bool onlyIfAbsent) override {
        Lease c(*this);
        Tx tx(*c);
        // The two forms are separate literals, so each gets its own prepared statement. Both
        // number the same nine placeholders, and one parameter list serves them.
        const char* sql =
            onlyIfAbsent
                ? "INSERT INTO profiles (facebook_id, facebook_name, country, exp, total_ranking, "
                  "total_star, "
                  "total_crown, is_vip, data) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT DO "
                  "NOTHING"
                : "INSERT INTO profiles (facebook_id, facebook_name, country, exp, total_ranking, "
                  "total_star, "
                  "total_crown, is_vip, data) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT "
                  "(facebook_id) "
                  "DO UPDATE SET facebook_name = excluded.facebook_name, country = excluded.country, exp = "
                  "excluded.exp, total_ranking = excluded.total_ranking, total_star = excluded.total_star, "
                  "total_crown = excluded.total_crown, is_vip = excluded.is_vip, data = excluded.data";
        auto r = c->Exec(sql, {p.facebookId, p.facebookName, p.country, p.exp, p.totalRanking, p.totalStar,
                               p.totalCrown, p.isVip, p.data});
        // Happens when onlyIfAbsent meets an existing profile. Leaving without Commit rolls back,
        // and the songs are not touched.
        if (r.Affected() == 0) return false;
        // In the same transaction as the profile, so a song that fails undoes the profile too.
        for (const SongBest& b : songs)
            RaiseSong(*c, b.songId, {p.facebookId, p.facebookName, p.exp, b.score, p.isVip});
        tx.Commit();
        return true;
    }

    void RaiseSongScore(std::int32_t songId, const SongScore& score) override {
        Lease c(*this);
        RaiseSong(*c, songId, score);
    }

    std::vector<PlayerProfile> GlobalRanking(int skip, int limit) override {
        Lease c(*this);
        // Ending the order with the unique facebook_id keeps ties in place between pages. A skip
        // of 20 with a limit of 10 gives places 21 to 30.
        auto r = c->Exec(
            "SELECT facebook_id, facebook_name, country, exp, total_ranking, total_star, total_crown, is_vip "
            "FROM profiles ORDER BY total_crown DESC, total_ranking DESC, facebook_id LIMIT $1 OFFSET $2",
            {std::int64_t{limit}, std::int64_t{skip}});
        std::vector<PlayerProfile> out;
        for (int i = 0; i < r.rows(); ++i) out.push_back(ReadProfile(r, i, false));
        return out;
    }

    std::int64_t CountRankedAbove(std::int64_t totalRanking) override {
        Lease c(*this);
        // Counts strictly greater figures, so equal ones share a place: among 50, 40, 40 and 30,
        // asking for 40 gives 1. Crowns play no part here, unlike in GlobalRanking.
        auto r = c->Exec("SELECT COUNT(*) FROM profiles WHERE total_ranking > $1", {totalRanking});
        return r.rows() ? r.Int(0, 0) : 0;
    }

    std::vector<SongScore> SongRanking(std::int32_t songId, int limit) override {
        Lease c(*this);
        auto r = c->Exec(
            "SELECT facebook_id, facebook_name, exp, score, is_vip FROM song_scores WHERE song_id = $1 "
            "ORDER BY score DESC, facebook_id LIMIT $2",
            {songId, std::int64_t{limit}});
        std::vector<SongScore> out;
        for (int i = 0; i < r.rows(); ++i)
            out.push_back({r.Text(i, 0), r.Text(i, 1), r.Int(i, 2), static_cast<std::int32_t>(r.Int(i, 3)),
                           static_cast<std::int32_t>(r.Int(i, 4))});
        return out;
    }

  private:
    std::unique_ptr<Conn> Take() {
        {
            // The lock covers only the list. Connecting happens after it is released, so a slow
            // connect does not hold up other calls. The list grows to the largest number of
            // connections in use at once.
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                auto c = std::move(free_.back());
                free_.pop_back();
                return c;
            }
        }
        return std::make_unique<Conn>(url_);
    }
    void Give(std::unique_ptr<Conn> c) {
        if (c->broken()) return;  // a lost connection is dropped; the next lease opens a new one
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(c));
    }
    // Holds a connection for one scope and returns it even when a query throws. The store must
    // outlive it.
    struct Lease {
        explicit Lease(PostgresStore& s) : store(s), conn(s.Take()) {}
        ~Lease() {
            if (conn) store.Give(std::move(conn));
        }
        Conn* operator->() { return conn.get(); }
        Conn& operator*() { return *conn; }
        PostgresStore& store;
        std::unique_ptr<Conn> conn;
    };
    // Begins on construction and rolls back on destruction unless Commit succeeded, so an early
    // return or a throw needs no code of its own.
    struct Tx {
        explicit Tx(Conn& c) : conn(c) { conn.Exec("BEGIN"); }
        ~Tx() {
            if (done) return;
            // An error must not leave a destructor, least of all while another is on its way up.
            // If the connection is lost, the server ends the transaction itself and Give drops the
            // connection.
            try {
                conn.Exec("ROLLBACK");
            } catch (const StoreError&) {
            }
        }
        void Commit() {
            conn.Exec("COMMIT");
            done = true;
        }
        Conn& conn;
        bool done = false;
    };

    // Reads columns by position, so both queries that use it must keep this order, with total_star
    // before total_crown. withData may be true only if the query also selects data as column 8.
    static PlayerProfile ReadProfile(const Result& r, int i, bool withData) {
        PlayerProfile p;
        p.facebookId = r.Text(i, 0);
        p.facebookName = r.Text(i, 1);
        p.country = r.Text(i, 2);
        p.exp = r.Int(i, 3);
        p.totalRanking = r.Int(i, 4);
        p.totalStar = r.Int(i, 5);
        p.totalCrown = static_cast<std::int32_t>(r.Int(i, 6));
        p.isVip = static_cast<std::int32_t>(r.Int(i, 7));
        if (withData) p.data = r.Text(i, 8);
        return p;
    }

    static void RaiseSong(Conn& c, std::int32_t songId, const SongScore& sc) {
        // The best score is kept while name, exp and VIP state follow the latest call: 700 sent
        // over a stored 800 leaves 800 but renews the rest. It opens no transaction, so
        // SaveProfile can call it within its own.
        c.Exec(
            "INSERT INTO song_scores (song_id, facebook_id, facebook_name, exp, score, is_vip) "
            "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (song_id, facebook_id) DO UPDATE SET "
            "facebook_name = excluded.facebook_name, exp = excluded.exp, is_vip = excluded.is_vip, "
            "score = GREATEST(song_scores.score, excluded.score)",
            {songId, sc.facebookId, sc.facebookName, sc.exp, sc.score, sc.isVip});
    }

    std::string url_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Conn>> free_;
};

}  // namespace

// Returns null and fills error on failure, and leaves error alone on success. Catching
// std::exception also covers errors that are not StoreError, such as stoll failing on the stored
// version.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, std::string& error) {
    try {
        return std::make_unique<PostgresStore>(url);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace vk::server
