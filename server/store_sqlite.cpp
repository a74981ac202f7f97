/*
 * Keeps the same kinds of records in an SQLite file and, in OpenStore, picks the backend from the
 * address. Each call leases a connection from a free list and runs cached statements on it, which
 * are reset before the connection goes back. Methods that write take a mutex before leasing, so
 * writes in this process queue there while reads go on beside them in WAL mode. A background
 * thread with its own connection moves the log into the database file, and the destructor stops
 * and joins it before the members it uses are destroyed.
 */
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "server/store.hpp"

namespace vk::server {

namespace {

// Run once, inside the transaction that also records the version. SQLite checks the REFERENCES
// clauses only on connections with foreign_keys switched on, which Conn does for each one.
// AUTOINCREMENT keeps the id of a deleted account from being given out again.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS challenge_entries (
  day TEXT NOT NULL, player_id TEXT NOT NULL, name TEXT NOT NULL, sub TEXT NOT NULL,
  score INTEGER NOT NULL, posted INTEGER NOT NULL, PRIMARY KEY (day, player_id));
CREATE INDEX IF NOT EXISTS challenge_by_score ON challenge_entries (day, score DESC, posted, player_id);
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, email TEXT NOT NULL,
  password_hash TEXT NOT NULL, created INTEGER NOT NULL, picture BLOB);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts (id), created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS friends (
  a INTEGER NOT NULL REFERENCES accounts (id), b INTEGER NOT NULL REFERENCES accounts (id), PRIMARY KEY (a, b));
CREATE TABLE IF NOT EXISTS profiles (
  facebook_id TEXT PRIMARY KEY, facebook_name TEXT NOT NULL, country TEXT NOT NULL,
  exp INTEGER NOT NULL, total_ranking INTEGER NOT NULL, total_crown INTEGER NOT NULL,
  total_star INTEGER NOT NULL, is_vip INTEGER NOT NULL, data TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS profiles_by_rank ON profiles (total_crown DESC, total_ranking DESC, facebook_id);
CREATE INDEX IF NOT EXISTS profiles_by_figure ON profiles (total_ranking);
CREATE TABLE IF NOT EXISTS song_scores (
  song_id INTEGER NOT NULL, facebook_id TEXT NOT NULL, facebook_name TEXT NOT NULL,
  exp INTEGER NOT NULL, score INTEGER NOT NULL, is_vip INTEGER NOT NULL, PRIMARY KEY (song_id, facebook_id));
CREATE INDEX IF NOT EXISTS song_scores_by_score ON song_scores (song_id, score DESC, facebook_id);
)sql";

class Stmt;

// One connection with its prepared statements, used by one thread at a time.
class Conn {
  public:
    // NOMUTEX leaves out SQLite's lock on the connection, so no two threads may use one Conn at
    // the same time. Leases see to that, and the checkpoint thread has a Conn of its own.
    explicit Conn(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the message and has to be
            // closed. It is null only when memory ran out, and then the text comes from the code
            // alone.
            std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("cannot open " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 10000);
        sqlite3_extended_result_codes(db_, 1);
        try {
            // WAL: readers never wait for the writer. NORMAL keeps every
            // committed write through a crash of the process.
            Exec("PRAGMA journal_mode=WAL");
            // This setting and the two after it belong to the connection and not to the file, so
            // each new connection has to make them again.
            Exec("PRAGMA synchronous=NORMAL");
            Exec("PRAGMA foreign_keys=ON");
            // Checkpoints run on the store's own thread, so no request waits for one.
            Exec("PRAGMA wal_autocheckpoint=0");
        } catch (...) {
            sqlite3_close(db_);  // not a database: no destructor runs for a throwing constructor
            throw;
        }
    }
    ~Conn() {
        // Statements go before the connection: sqlite3_close refuses to close while any is left.
        for (auto& [sql, st] : cache_) sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    // Runs SQL without parameters or rows, and may be given several statements at once, as with
    // the schema.
    void Exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            // Copies the text before the buffer, which SQLite allocated, is freed.
            std::string why = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            throw StoreError("sqlite: " + why);
        }
    }
    // Returns the connection's one statement for this SQL, compiled at first use. The key is the
    // pointer, so sql must be a literal that stays in place. Since the statement is shared, two
    // Stmt objects for the same literal must not be alive together on one connection.
    sqlite3_stmt* Prepare(const char* sql) {
        auto it = cache_.find(sql);
        if (it != cache_.end()) return it->second;
        sqlite3_stmt* st = nullptr;
        // PERSISTENT tells SQLite that the statement will be kept for long, so it takes its memory
        // from the general heap and spares the small lookaside pool.
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
        // Reached only on success, so a statement that failed to compile is not cached.
        cache_.emplace(sql, st);
        return st;
    }
    [[noreturn]] void Fail() { throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_)); }
    sqlite3* db() { return db_; }

  private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

// A bound, cached statement; reset when it goes out of scope.
class Stmt {
  public:
    Stmt(Conn& c, const char* sql) : c_(c), st_(c.Prepare(sql)) {}
    // A statement left on a row keeps its read transaction open, which holds back checkpoints, so
    // it is reset as soon as the scope ends. Clearing the bindings frees the copied values and
    // leaves none behind for the next user.
    ~Stmt() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    // Fills the placeholders from left to right, as n_ counts up from 0 and SQLite numbers them
    // from 1. Calls must therefore follow the order of the question marks. TRANSIENT makes SQLite
    // copy the value, so a temporary string may be passed.
    Stmt& Bind(const std::string& v) {
        Check(sqlite3_bind_text(st_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Stmt& Bind(std::int64_t v) {
        Check(sqlite3_bind_int64(st_, ++n_, v));
        return *this;
    }
    // Stored as a blob, so the bytes are kept exactly. An empty string becomes a blob of length
    // zero and not NULL, because data() is never null.
    Stmt& BindBlob(const std::string& v) {
        Check(sqlite3_bind_blob(st_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // Fail does not return, so this path needs no value.
        c_.Fail();
    }
    // Steps to the end. A write is finished only then, and an error at that point is thrown,
    // whereas the destructor ignores the result of its reset.
    void Run() {
        while (Step()) {
        }
    }
    std::int64_t Int(int col) { return sqlite3_column_int64(st_, col); }
    // Serves text and blobs alike. The pointer is fetched before the length, because fetching it
    // may convert the value and change its size. SQLite returns null for a blob of length zero as
    // well as for NULL, and both become an empty string.
    std::string Text(int col) {
        const void* p = sqlite3_column_blob(st_, col);
        int n = sqlite3_column_bytes(st_, col);
        return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
    }
    // To be asked before Text or Int reads the column, since a conversion may change the type that
    // is reported.
    bool IsNull(int col) { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
    // Rows changed by the last finished write on this connection, so it is read after Run and
    // before any other write.
    int Changes() { return sqlite3_changes(c_.db()); }

  private:
    void Check(int rc) {
        if (rc != SQLITE_OK) c_.Fail();
    }
    Conn& c_;
    sqlite3_stmt* st_;
    int n_ = 0;
};

// Locks are taken in one order, writeMutex_ and then mutex_, so calls cannot deadlock on them.
// stopMutex_ serves only the checkpoint thread and its shutdown.
class SqliteStore final : public Store {
  public:
    explicit SqliteStore(std::string path) : path_(std::move(path)) {
        // Memory statistics take one global lock around every allocation.
        static std::once_flag once;
        // Must come before Take opens the first connection, since sqlite3_config is refused once
        // the library is initialised. For the same reason a second store must not repeat it.
        std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
        auto c = Take();
        // Takes the write lock at once. Another process starting on the same file waits here and
        // then finds the version row already written.
        c->Exec("BEGIN IMMEDIATE");
        try {
            c->Exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
            std::optional<std::int64_t> version;
            {
                // The inner scope resets the statement before the schema is created or the
                // transaction ends.
                Stmt s(*c, "SELECT value FROM meta WHERE key = 'schema_version'");
                if (s.Step()) version = std::stoll(s.Text(0));
            }
            if (version && *version > kSchemaVersion)
                throw StoreError("database schema " + std::to_string(*version) +
                                 " is newer than this server's (" + std::to_string(kSchemaVersion) + ")");
            // No version row means a new database. Tables and version become visible together at
            // COMMIT.
            if (!version) {
                c->Exec(kSchema);
                Stmt s(*c, "INSERT INTO meta (key, value) VALUES ('schema_version', ?)");
                s.Bind(std::to_string(kSchemaVersion)).Run();
            }
            c->Exec("COMMIT");
        } catch (...) {
            // Called directly because Exec would throw if the rollback failed, and that error
            // would hide the one being handled.
            sqlite3_exec(c->db(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        Give(std::move(c));
        // Started last, when all members are ready and nothing after it can throw. If the
        // constructor failed with the thread running, the destructor would not run to join it and
        // the program would be terminated.
        checkpointer_ = std::thread([this] { CheckpointLoop(); });
    }

    ~SqliteStore() override {
        {
            // The flag is set under the mutex so that the loop cannot test it, miss the
            // notification and sleep on.
            std::lock_guard lock(stopMutex_);
            stopping_ = true;
        }
        stopCv_.notify_all();
        // Waits for a checkpoint under way, because the thread uses path_ and the stop members
        // until it returns.
        if (checkpointer_.joinable()) checkpointer_.join();
    }

    int SchemaVersion() override {
        Lease c(*this);
        Stmt s(*c, "SELECT value FROM meta WHERE key = 'schema_version'");
        return s.Step() ? std::stoi(s.Text(0)) : 0;
    }

    std::int32_t AddChallengeEntry(const std::string& day, const ChallengeEntry& e,
                                   std::int64_t nowMs) override {
        // Taken before the lease, so a waiting writer does not tie up a connection. It is released
        // last, after the connection has been given back.
        std::lock_guard writing(writeMutex_);
        Lease c(*this);
        Stmt s(
            *c,
            "INSERT INTO challenge_entries (day, player_id, name, sub, score, posted) VALUES (?, ?, ?, ?, ?, "
            "?) "
            "ON CONFLICT (day, player_id) DO UPDATE SET name = excluded.name, sub = excluded.sub, "
            "score = excluded.score, posted = excluded.posted WHERE excluded.score > challenge_entries.score "
            "RETURNING score");
        s.Bind(day).Bind(e.id).Bind(e.name).Bind(e.sub).Bind(std::int64_t{e.score}).Bind(nowMs);
        // A row comes back when the entry is new or beats the stored one. With 900 stored, 950
        // returns 950, while 900 or 850 returns nothing and the lookup below answers 900.
        if (s.Step()) {
            auto kept = static_cast<std::int32_t>(s.Int(0));
            // kept is read first, as this moves past the row. Running to the end completes the
            // insert and lets a failure to commit be thrown.
            s.Run();
            return kept;
        }
        // Not better: the stored score stays.
        Stmt q(*c, "SELECT score FROM challenge_entries WHERE day = ? AND player_id = ?");
        q.Bind(day).Bind(e.id);
        // writeMutex_ is still held, so no other call on this store can change the row between the
        // two statements.
        return q.Step() ? static_cast<std::int32_t>(q.Int(0)) : e.score;
    }

    std::vector<ChallengeEntry> ChallengeList(const std::string& day, int limit) override {
        Lease c(*this);
        Stmt s(*c,
               "SELECT player_id, name, sub, score FROM challenge_entries WHERE day = ? "
               "ORDER BY score DESC, posted, player_id LIMIT ?");
        s.Bind(day).Bind(std::int64_t{limit});
        std::vector<ChallengeEntry> out;
        while (s.Step())
            out.push_back({s.Text(0), s.Text(1), s.Text(2), static_cast<std::int32_t>(s.Int(3))});
        return out;
    }

    std::optional<std::int64_t> CreateAccount(const std::string& name, const std::string& email,
                                              const std::string& hash, std::int64_t nowMs) override {
        std::lock_guard writing(writeMutex_);
        Lease c(*this);
        Stmt s(*c,
               "INSERT INTO accounts (name, email, password_hash, created) VALUES (?, ?, ?, ?) "
               "ON CONFLICT (name) DO NOTHING RETURNING id");
        s.Bind(name).Bind(email).Bind(hash).Bind(nowMs);
        // No row means that the name is taken. The unique constraint decides this within the
        // insert, so two requests for one name cannot both succeed.
        if (!s.Step()) return std::nullopt;
        std::int64_t id = s.Int(0);
        s.Run();
        return id;
    }

    std::optional<Account> AccountByName(const std::string& name) override {
        Lease c(*this);
        Stmt s(*c, "SELECT id, name, email, password_hash FROM accounts WHERE name = ?");
        s.Bind(name);
        if (!s.Step()) return std::nullopt;
        return Account{s.Int(0), s.Text(1), s.Text(2), s.Text(3)};
    }

    std::optional<Account> AccountById(std::int64_t id) override {
        Lease c(*this);
        Stmt s(*c, "SELECT id, name, email, password_hash FROM accounts WHERE id = ?");
        s.Bind(id);
        if (!s.Step()) return std::nullopt;
        return Account{s.Int(0), s.Text(1), s.Text(2), s.Text(3)};
    }

    void AddSession(const std::string& tokenHash, std::int64_t accountId, std::int64_t nowMs) override {
        std::lock_guard writing(writeMutex_);
        Lease c(*this);
        Stmt s(*c, "INSERT INTO sessions (token_hash, account_id, created) VALUES (?, ?, ?)");
        // Throws if the account does not exist or the hash is already stored.
        s.Bind(tokenHash).Bind(accountId).Bind(nowMs).Run();
    }

    std::optional<std::int64_t> SessionAccount(const std::string& tokenHash) override {
        Lease c(*this);
        Stmt s(*c, "SELECT account_id FROM sessions WHERE token_hash = ?");
        s.Bind(tokenHash);
        if (!s.Step()) return std::nullopt;
        return s.Int(0);
    }

    void DeleteSession(const std::string& tokenHash) override {
        std::lock_guard writing(writeMutex_);
        Lease c(*this);
        Stmt s(*c, "DELETE FROM sessions WHERE token_hash = ?");
        s.Bind(tokenHash).Run();
    }

    bool AddFriends(std::int64_t a, std::int64_t b) override {
        std::lock_guard writing(writeMutex_);
        Lease c(*this);
        // The two directions are two statements here, and the transaction keeps a friendship from
        // being stored one way only.
        Tx tx(*c);
        int added = 0;
        for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
            // Declared inside the loop, so it is reset after the first pair and binds from the
            // first placeholder again for the second.
            Stmt s(*c, "INSERT INTO friends (a, b) VALUES (?, ?) ON CONFLICT DO NOTHING");
            s.Bind(x).Bind(y).Run();
            // 1 for a new row and 0 for one already there: a new pair adds up to 2, a repeated one
            // to 0.
            added += s.Changes();
        }
        tx.Commit();
        return added > 0;
    }

    std::vector<Account> Friends(std::int64_t accountId, int limit) override {
        Lease c(*this);
        Stmt s(*c,
               "SELECT accounts.id, accounts.name FROM friends JOIN accounts ON accounts.id = friends.b "
               "WHERE friends.a = ? ORDER BY accounts.name, accounts.id LIMIT ?");
        s.Bind(accountId).Bind(std::int64_t{limit});
        std::vector<Account> out;
        while (s.Step()) out.push_back(Account{s.Int(0), s.Text(1), {}, {}});
        return out;
    }

    void SetPicture(std::int64_t accountId, const std::string& png) override {
        std::lock_guard writing(writeMutex_);
        Lease c(*this);
        Stmt s(*c, "UPDATE accounts SET picture = ? WHERE id = ?");
        s.BindBlob(png).Bind(accountId).Run();
    }

    std::optional<std::string> Picture(std::int64_t accountId) override {
        Lease c(*this);
        Stmt s(*c, "SELECT picture FROM accounts WHERE id = ?");
        s.Bind(accountId);
        // Step comes first, as there is no column to test without a row. A missing account and a
        // missing picture both give nullopt.
        if (!s.Step() || s.IsNull(0)) return std::nullopt;
        return s.Text(0);
    }

    std::optional<PlayerProfile> Profile(const std::string& facebookId) override {
        Lease c(*this);
        Stmt s(*c,
               "SELECT facebook_id, facebook_name, country, exp, total_ranking, total_star, total_crown, "
               "is_vip, data "
               "FROM profiles WHERE facebook_id = ?");
        s.Bind(facebookId);
        if (!s.Step()) return std::nullopt;
        return ReadProfile(s, true);
    }

    bool SaveProfile(const PlayerProfile& p, const std::vector<SongBest>& songs, bool onlyIfAbsent) override {
        std::lock_guard writing(writeMutex_);
        Lease c(*this);
        // Declared after the lease and before the statement's scope, so the statement is reset
        // first, the transaction ends next and the connection goes back last.
        Tx tx(*c);
        {
            const char* sql =
                onlyIfAbsent
                    ? "INSERT INTO profiles (facebook_id, facebook_name, country, exp, total_ranking, "
                      "total_star, "
                      "total_crown, is_vip, data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"
                    : "INSERT INTO profiles (facebook_id, facebook_name, country, exp, total_ranking, "
                      "total_star, "
                      "total_crown, is_vip, data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT "
                      "(facebook_id) DO "
                      "UPDATE SET facebook_name = excluded.facebook_name, country = excluded.country, exp = "
                      "excluded.exp, total_ranking = excluded.total_ranking, total_star = "
                      "excluded.total_star, "
                      "total_crown = excluded.total_crown, is_vip = excluded.is_vip, data = excluded.data";
            Stmt s(*c, sql);
            // The order must follow the column list, where total_star stands before total_crown.
            s.Bind(p.facebookId).Bind(p.facebookName).Bind(p.country).Bind(p.exp).Bind(p.totalRanking);
            s.Bind(p.totalStar)
                .Bind(std::int64_t{p.totalCrown})
                .Bind(std::int64_t{p.isVip})
                .Bind(p.data)
                .Run();
            if (s.Changes() == 0) return false;  // the transaction rolls back, nothing was written
        }
        // Profile and songs share the transaction, so an error in one song leaves the stored
        // profile as it was.
        for (const SongBest& b : songs)
            RaiseSong(*c, b.songId, {p.facebookId, p.facebookName, p.exp, b.score, p.isVip});
        tx.Commit();
        return true;
    }

    void RaiseSongScore(std::int32_t songId, const SongScore& score) override {
        std::lock_guard writing(writeMutex_);
        Lease c(*this);
        RaiseSong(*c, songId, score);
    }

    std::vector<PlayerProfile> GlobalRanking(int skip, int limit) override {
        Lease c(*this);
        Stmt s(
            *c,
            "SELECT facebook_id, facebook_name, country, exp, total_ranking, total_star, total_crown, is_vip "
            "FROM profiles ORDER BY total_crown DESC, total_ranking DESC, facebook_id LIMIT ? OFFSET ?");
        // LIMIT comes before OFFSET in the query, the reverse of this method's parameters.
        s.Bind(std::int64_t{limit}).Bind(std::int64_t{skip});
        std::vector<PlayerProfile> out;
        while (s.Step()) out.push_back(ReadProfile(s, false));
        return out;
    }

    std::int64_t CountRankedAbove(std::int64_t totalRanking) override {
        Lease c(*this);
        // Ties do not count: with figures 50, 40, 40 and 30, asking for 40 gives 1.
        Stmt s(*c, "SELECT COUNT(*) FROM profiles WHERE total_ranking > ?");
        s.Bind(totalRanking);
        return s.Step() ? s.Int(0) : 0;
    }

    std::vector<SongScore> SongRanking(std::int32_t songId, int limit) override {
        Lease c(*this);
        Stmt s(*c,
               "SELECT facebook_id, facebook_name, exp, score, is_vip FROM song_scores WHERE song_id = ? "
               "ORDER BY score DESC, facebook_id LIMIT ?");
        s.Bind(std::int64_t{songId}).Bind(std::int64_t{limit});
        std::vector<SongScore> out;
        while (s.Step())
            out.push_back({s.Text(0), s.Text(1), s.Int(2), static_cast<std::int32_t>(s.Int(3)),
                           static_cast<std::int32_t>(s.Int(4))});
        return out;
    }

  private:
    // Reuses the connection returned last, whose statements are already compiled, or opens one
    // outside the lock when none is free.
    std::unique_ptr<Conn> Take() {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                auto c = std::move(free_.back());
                free_.pop_back();
                return c;
            }
        }
        return std::make_unique<Conn>(path_);
    }
    void Give(std::unique_ptr<Conn> c) {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(c));
    }
    // Returns the connection when the scope ends, also on a throw. A Stmt has to be declared after
    // it, so that it is reset while the connection is still held.
    struct Lease {
        explicit Lease(SqliteStore& s) : store(s), conn(s.Take()) {}
        ~Lease() {
            if (conn) store.Give(std::move(conn));
        }
        Conn& operator*() { return *conn; }
        SqliteStore& store;
        std::unique_ptr<Conn> conn;
    };
    // A write transaction, taken at once so two writers never deadlock on an upgrade.
    struct Tx {
        explicit Tx(Conn& c) : conn(c) { conn.Exec("BEGIN IMMEDIATE"); }
        ~Tx() {
            // Runs through sqlite3_exec so that nothing is thrown from a destructor.
            if (!done) sqlite3_exec(conn.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void Commit() {
            conn.Exec("COMMIT");
            done = true;
        }
        Conn& conn;
        bool done = false;
    };

    // The statement must be on a row whose columns stand in this order. Column 8 is read only with
    // withData, so GlobalRanking, which does not select data, passes false.
    static PlayerProfile ReadProfile(Stmt& s, bool withData) {
        PlayerProfile p;
        p.facebookId = s.Text(0);
        p.facebookName = s.Text(1);
        p.country = s.Text(2);
        p.exp = s.Int(3);
        p.totalRanking = s.Int(4);
        p.totalStar = s.Int(5);
        p.totalCrown = static_cast<std::int32_t>(s.Int(6));
        p.isVip = static_cast<std::int32_t>(s.Int(7));
        if (withData) p.data = s.Text(8);
        return p;
    }

    static void RaiseSong(Conn& c, std::int32_t songId, const SongScore& sc) {
        // MAX with two arguments picks the larger value, so a score never falls: 700 over a stored
        // 800 leaves 800, while name, exp and VIP state are replaced. The caller holds
        // writeMutex_.
        Stmt s(c,
               "INSERT INTO song_scores (song_id, facebook_id, facebook_name, exp, score, is_vip) "
               "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (song_id, facebook_id) DO UPDATE SET "
               "facebook_name = excluded.facebook_name, exp = excluded.exp, is_vip = excluded.is_vip, "
               "score = MAX(song_scores.score, excluded.score)");
        s.Bind(std::int64_t{songId}).Bind(sc.facebookId).Bind(sc.facebookName).Bind(sc.exp);
        s.Bind(std::int64_t{sc.score}).Bind(std::int64_t{sc.isVip}).Run();
    }

    // Copies the write-ahead log into the database now and then, off the
    // request path (a checkpoint's fsync would stall the post that ran it).
    void CheckpointLoop() {
        // Declared before the lock, so on the way out the mutex is released before the connection
        // closes.
        std::unique_ptr<Conn> c;
        std::unique_lock lock(stopMutex_);
        // wait_for returns the flag's value: false after half a second without a stop, which runs
        // another round, and true once stopping_ is set, which ends the loop.
        while (!stopCv_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; })) {
            // Released during the checkpoint, so the destructor can set stopping_ without waiting
            // for the disk.
            lock.unlock();
            try {
                // Opened on the first round, and again after a failure has dropped it.
                if (!c) c = std::make_unique<Conn>(path_);
                c->Exec("PRAGMA wal_checkpoint(PASSIVE)");
            } catch (const StoreError&) {
                c.reset();  // tried again next round
            }
            lock.lock();
        }
    }

    // Unchanged after construction, so the checkpoint thread and Take read it without a lock.
    std::string path_;
    std::thread checkpointer_;
    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
    std::mutex mutex_;
    // One writer at a time in this process: waiting here is fair and quick,
    // where SQLite's busy handler would sleep in steps of milliseconds.
    std::mutex writeMutex_;
    std::vector<std::unique_ptr<Conn>> free_;
};

}  // namespace

// Turns failures into null and a message, including a thread that could not be started, which is
// why it catches more than StoreError.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error) {
    try {
        return std::make_unique<SqliteStore>(path);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

// Picks the backend by the start of the address. On failure the result is null and error says why.
std::unique_ptr<Store> OpenStore(const std::string& url, std::string& error) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that does not scan the rest.
    if (url.rfind("sqlite:", 0) == 0) {
        // Drops the 7 characters of "sqlite:", so "sqlite:data/game.db" opens "data/game.db".
        std::string path = url.substr(7);
        // SQLite would take an empty name as a request for a private temporary database, a
        // different one for each connection.
        if (path.empty()) {
            error = "sqlite: needs a file path";
            return nullptr;
        }
        return OpenSqliteStore(path, error);
    }
    // libpq knows both spellings, so the address is passed on whole, prefix included.
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return OpenPostgresStore(url, error);
    error = "unknown database address (use sqlite:PATH or postgresql://...)";
    return nullptr;
}

}  // namespace vk::server
