/*
 * Serves a game's daily challenge board, its rankings and player profiles, and its accounts with
 * sessions, friends and pictures, all over HTTP from one Store. The constructor sets up the HTTP
 * library and maps paths to Impl's handlers; Start binds and runs the server on its own thread,
 * and Stop ends and joins it. A handler either fills in the response or throws, and Guard turns
 * what it throws into a JSON error. Handlers run on several pool threads at once, so the rate
 * limiter and the cached challenge list are locked and the post counter is atomic.
 */
#include "server/backend_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <tuple>
#include <unordered_map>

#include "platform/data/record.hpp"
#include "platform/engine/log.hpp"
#include "server/png.hpp"
#include "server/secrets.hpp"
#include "server/text.hpp"

namespace vk::server {

namespace {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

// Enforced by the HTTP library before a handler runs; the smaller limits below are checked by the
// handlers themselves.
constexpr std::size_t kMaxBody = 256 * 1024;         // any request
constexpr std::size_t kMaxAddmeBody = 64 * 1024;     // a score post
constexpr std::size_t kMaxProfileText = 192 * 1024;  // "user_data_raw"
constexpr std::size_t kMaxParams = 32;
// A profile travels as text inside a parameter and counts there as a plain value of depth 0, so
// its own nesting is held to kMaxProfileDepth separately.
constexpr int kMaxParamDepth = 4;
constexpr int kMaxProfileDepth = 8;
constexpr std::size_t kMaxSongs = 5000;
// Fits in 32 bits, which the casts of checked scores to int32_t rely on.
constexpr std::int64_t kMaxScore = 10'000'000;
constexpr std::size_t kMaxName = 32, kMaxSub = 64, kMaxId = 64, kMaxEmail = 254;
constexpr int kMaxPictureSide = 512;
constexpr int kRankingLimit = 100;
constexpr int kFriendsLimit = 5000;

// A refused request: its status and the reason sent back.
struct Refusal {
    int status;
    std::string reason;
};

// Counts levels of nesting: a plain value is 0, an empty object 1, and {"a":[1]} is 2, as the 1
// gives 0, the list 1 and the object 2.
int Depth(const Json& j) {
    int deepest = 0;
    if (j.is_object() || j.is_array())
        for (const auto& v : j) deepest = std::max(deepest, Depth(v));
    return (j.is_object() || j.is_array()) ? deepest + 1 : 0;
}

// OJson keeps keys in the order they were added. The replace handler turns invalid UTF-8 in a
// string into the replacement character; the default would throw while the reply is being written.
void SendJson(httplib::Response& res, const OJson& body, int status = 200) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

// An optional integer field: absent gives fallback; another type or a value
// outside [lo, hi] is refused.
std::int64_t IntField(const Json& obj, const char* key, std::int64_t lo, std::int64_t hi,
                      std::int64_t fallback) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    if (!it->is_number_integer()) throw Refusal{400, std::string(key) + " must be an integer"};
    // JSON numbers above INT64_MAX are held as unsigned and would turn negative in the signed read
    // below, so they are compared unsigned first. The cast of hi needs hi to be zero or more, as
    // it is for every caller here.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
        throw Refusal{400, std::string(key) + " is out of range"};
    std::int64_t v = it->get<std::int64_t>();
    if (v < lo || v > hi) throw Refusal{400, std::string(key) + " is out of range"};
    return v;
}

std::int64_t RequiredInt(const Json& obj, const char* key, std::int64_t lo, std::int64_t hi) {
    if (!obj.contains(key)) throw Refusal{400, std::string(key) + " is missing"};
    return IntField(obj, key, lo, hi, 0);
}

// An optional text field of at most maxChars clean characters.
std::string TextField(const Json& obj, const char* key, std::size_t maxChars) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return {};
    if (!it->is_string()) throw Refusal{400, std::string(key) + " must be text"};
    const auto& s = it->get_ref<const std::string&>();
    if (!IsCleanText(s, maxChars))
        throw Refusal{400, std::string(key) + " must be valid text of at most " + std::to_string(maxChars) +
                               " characters"};
    return s;
}

// Checks run from cheap to structural: encoding, syntax, object at the top, then depth. A maxDepth
// of 1 accepts only a flat object, with no list or object as a value.
Json ParseObject(std::string_view text, int maxDepth, const char* what) {
    if (!IsValidUtf8(text)) throw Refusal{400, std::string(what) + " is not UTF-8"};
    auto j = ParseJsonValue(text);
    if (!j || !j->is_object()) throw Refusal{400, std::string(what) + " is not a JSON object"};
    if (Depth(*j) > maxDepth) throw Refusal{400, std::string(what) + " is nested too deeply"};
    // j is an optional, so returning *j without the move would copy the whole tree.
    return std::move(*j);
}

// Per-address token buckets.
class RateLimiter {
  public:
    RateLimiter(double perSecond, int burst) : rate_(perSecond), burst_(burst) {}
    // Takes one token if the address has one. With 2 tokens a second and a burst of 5, five calls
    // at once pass and the sixth is refused; 500 ms later 1 token has come back and one more call
    // passes.
    bool Allow(const std::string& address, std::int64_t nowMs) {
        std::lock_guard lock(mutex_);
        if (buckets_.size() > 50000) Prune(nowMs);
        if (buckets_.size() > 100000) buckets_.clear();  // a flood of addresses: forget rather than grow
        // An unknown address starts with a full bucket, so its first call is judged like that of
        // an address long idle.
        auto [it, fresh] = buckets_.try_emplace(address, Bucket{static_cast<double>(burst_), nowMs});
        Bucket& b = it->second;
        if (!fresh) {
            // If the clock steps back the refill is 0 rather than negative, and lastMs below keeps
            // its later value, so the same stretch of time is not credited twice.
            double refill = static_cast<double>(std::max<std::int64_t>(0, nowMs - b.lastMs)) / 1000.0 * rate_;
            b.tokens = std::min<double>(burst_, b.tokens + refill);
            b.lastMs = std::max(b.lastMs, nowMs);
        }
        // A refused call costs nothing: the bucket keeps its fraction and goes on filling.
        if (b.tokens < 1) return false;
        b.tokens -= 1;
        return true;
    }

  private:
    struct Bucket {
        double tokens;
        std::int64_t lastMs;
    };
    // Called with mutex_ already held by Allow. Dropping a bucket that would be full by now
    // changes no decision, because try_emplace would recreate it full.
    void Prune(std::int64_t nowMs) {
        // Buckets that have refilled hold nothing worth keeping.
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            double refill = static_cast<double>(nowMs - it->second.lastMs) / 1000.0 * rate_;
            it = it->second.tokens + refill >= burst_ ? buckets_.erase(it) : std::next(it);
        }
    }
    double rate_;
    int burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

std::string FriendlyAddress(const httplib::Request& req) {
    return req.remote_addr;
}

// A JSON string of text already checked to be UTF-8.
void AppendJsonString(std::string& out, const std::string& s) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (char ch : s) {
        // Taken as unsigned so that bytes of 0x80 and up, negative where char is signed, are not
        // mistaken for control characters.
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
}

}  // namespace

const std::vector<std::int32_t>& DefaultRotation() {
    static const std::vector<std::int32_t> ids = {9, 14, 16, 17, 26, 27, 22, 31, 35, 40, 43, 44};
    return ids;
}

// The UTC day as year-month-day, the key under which challenge scores are stored. Flooring makes
// 86,399,999 still the first day of 1970 and 86,400,000 the second, and puts -1 on the last day of
// 1969.
std::string DayName(std::int64_t unixMillis) {
    using namespace std::chrono;
    auto day = floor<days>(sys_time<milliseconds>(milliseconds(unixMillis)));
    year_month_day ymd{day};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

// Reads a comma-separated list of song numbers. On any bad piece it returns false and leaves out
// as it was, since the list is built aside and moved in at the end.
bool ParseRotation(const std::string& text, std::vector<std::int32_t>& out) {
    std::vector<std::int32_t> ids;
    std::size_t at = 0;
    // The test is <= so that the empty piece after a trailing comma is parsed too. For "9,14" the
    // pieces are [0,1) and [2,4); at then becomes 5, past the size of 4, and the loop ends.
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        auto v = ParseInt64(std::string_view(text).substr(at, comma - at));
        if (!v || *v < 0 || *v > INT32_MAX) return false;
        ids.push_back(static_cast<std::int32_t>(*v));
        at = comma + 1;
    }
    if (ids.empty()) return false;
    out = std::move(ids);
    return true;
}

struct BackendServer::Impl {
    std::shared_ptr<Store> store;
    // Must stay declared before addmeLimit: members are initialised in declaration order, and the
    // limiter is built from values in opt.
    ServerOptions opt;
    RateLimiter addmeLimit;
    // The last challenge list written, served again while it is fresh: for
    // the same day, no post through this copy since, and younger than
    // challengeCacheMillis (posts through other copies show after that).
    struct CachedList {
        std::string day;
        std::int64_t builtMs = 0;
        std::uint64_t generation = 0;
        std::shared_ptr<const std::string> body;
    };
    // Guards cachedList. The text is held by a shared pointer to const, so a reader takes its own
    // reference under the lock and sends it after letting go, even if the list is replaced
    // meanwhile.
    std::mutex listMutex;
    CachedList cachedList;
    std::atomic<std::uint64_t> postGeneration{0};
    std::string dummyHash;  // verified against when a name is unknown, so both cases take as long

    Impl(std::shared_ptr<Store> s, ServerOptions o)
        : store(std::move(s)), opt(std::move(o)), addmeLimit(opt.addmePerSecond, opt.addmeBurst) {
        // ChallengeList takes a remainder by the rotation's size, so the list must not be empty.
        if (opt.rotation.empty()) opt.rotation = DefaultRotation();
    }

    std::int64_t Now() { return opt.clock->NowMillis(); }

    // The library matches a pattern against the whole path, so the pattern for me does not catch
    // me/friends.
    void Route(httplib::Server& http) {
        http.Get("/challengelist", Guard(&Impl::ChallengeList));
        http.Post("/addme", Guard(&Impl::AddMe));
        // The captured group is what Function reads back as matches[1], so the parentheses are
        // part of the contract between the two.
        http.Post(R"(/functions/([A-Za-z0-9_]{1,64}))", Guard(&Impl::Function));
        http.Post("/auth/register", Guard(&Impl::Register));
        http.Post("/auth/login", Guard(&Impl::Login));
        http.Post("/auth/logout", Guard(&Impl::Logout));
        http.Post("/auth/picture", Guard(&Impl::UploadPicture));
        // Graph paths come joined to the graph's address with or without a slash of their own.
        http.Get(R"(/graph//?me)", Guard(&Impl::Me));
        http.Get(R"(/graph//?me/friends)", Guard(&Impl::MyFriends));
        // At most 18 digits, so each number that gets through fits in a signed 64-bit integer.
        http.Get(R"(/graph//?([0-9]{1,18})/picture)", Guard(&Impl::PictureOf));
    }

    using Method = void (Impl::*)(const httplib::Request&, httplib::Response&);
    // Wraps a handler so that nothing derived from std::exception, nor a Refusal, leaves it.
    // Refusal has no base class, so the std::exception clause would not catch it. The returned
    // function keeps this, so Impl has to outlive the server's use of it.
    httplib::Server::Handler Guard(Method m) {
        return [this, m](const httplib::Request& req, httplib::Response& res) {
            try {
                (this->*m)(req, res);
            } catch (const Refusal& r) {
                Log::Warn("refused " + req.method + " " + LogQuote(req.path) + " from " +
                          FriendlyAddress(req) + ": " + std::to_string(r.status) + " " + r.reason);
                SendJson(res, OJson{{"result_code", -1}, {"extra", r.reason}}, r.status);
            } catch (const StoreError& e) {
                // The details go to the log; the client gets a fixed phrase and 503.
                Log::Error(std::string("database: ") + e.what());
                SendJson(res, OJson{{"result_code", -1}, {"extra", "storage unavailable"}}, 503);
            } catch (const std::exception& e) {
                Log::Error(std::string("request failed: ") + e.what());
                SendJson(res, OJson{{"result_code", -1}, {"extra", "internal error"}}, 500);
            }
        };
    }

    // ---- score server ----

    void ChallengeList(const httplib::Request&, httplib::Response& res) {
        std::int64_t now = Now();
        std::string day = DayName(now);
        auto dayIndex = static_cast<std::int64_t>(std::floor(static_cast<double>(now) / 86'400'000.0));
        auto n = static_cast<std::int64_t>(opt.rotation.size());
        // Every UTC day moves one place along the list: day 20000 with 12 songs gives 20000 % 12 =
        // 8, song 35 in the default rotation. Adding n before the second remainder keeps the index
        // in range for a negative day, so -1 gives 11.
        std::int32_t song = opt.rotation[static_cast<std::size_t>(((dayIndex % n) + n) % n)];
        // Read before the store is. A post landing during the read raises the counter, so the list
        // built here is filed under the old number and the next request rebuilds it; read
        // afterwards, a list lacking that post could pass as current.
        std::uint64_t generation = postGeneration.load();
        if (opt.challengeCacheMillis > 0) {
            std::shared_ptr<const std::string> cached;
            {
                std::lock_guard lock(listMutex);
                const CachedList& c = cachedList;
                // A clock that has gone back before builtMs counts as a miss; otherwise the
                // negative age would keep the list fresh too long.
                if (c.body && c.day == day && c.generation == generation && now >= c.builtMs &&
                    now - c.builtMs < opt.challengeCacheMillis)
                    cached = c.body;
            }
            if (cached) {
                res.status = 200;
                res.set_content(*cached, "application/json; charset=utf-8");
                return;
            }
        }
        // The most read path: written straight out rather than through a JSON tree.
        auto entries = store->ChallengeList(day, opt.challengeListLimit);
        std::string body;
        // A guess that saves regrowing the string; longer names only cost another allocation.
        body.reserve(64 + entries.size() * 96);
        body += "{\"day\":";
        AppendJsonString(body, day);
        body += ",\"song\":" + std::to_string(song) + ",\"data\":[";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const ChallengeEntry& e = entries[i];
            body += i ? ",{\"id\":" : "{\"id\":";
            AppendJsonString(body, e.id);
            body += ",\"name\":";
            AppendJsonString(body, e.name);
            body += ",\"sub\":";
            AppendJsonString(body, e.sub);
            body += ",\"score\":" + std::to_string(e.score) + "}";
        }
        body += "]}";
        res.status = 200;
        // The response takes its copy here, before the branch below moves body into the cache.
        res.set_content(body, "application/json; charset=utf-8");
        if (opt.challengeCacheMillis > 0) {
            std::lock_guard lock(listMutex);
            // A slower reader must not put back a list older than the one held.
            if (!cachedList.body || generation >= cachedList.generation)
                cachedList = {day, now, generation, std::make_shared<const std::string>(std::move(body))};
        }
    }

    // Records one challenge score. Size is tested before the rate limiter, so an oversized post is
    // refused without using up a token.
    void AddMe(const httplib::Request& req, httplib::Response& res) {
        if (req.body.size() > kMaxAddmeBody) throw Refusal{400, "body too large"};
        if (!addmeLimit.Allow(req.remote_addr, Now())) throw Refusal{429, "too many posts"};
        std::string data;
        // The field may come as an ordinary form value or as a multipart part, but just once: two
        // values named data are refused, and so is one of each kind.
        if (req.get_param_value_count("data") == 1) {
            data = req.get_param_value("data");
        } else if (req.has_file("data") && req.get_param_value_count("data") == 0) {
            data = req.get_file_value("data").content;
        } else {
            throw Refusal{400, "expected one form field data"};
        }
        Json info = ParseObject(data, 1, "data");
        ChallengeEntry e;
        e.id = TextField(info, "id", kMaxId);
        e.name = TextField(info, "name", kMaxName);
        e.sub = TextField(info, "sub", kMaxSub);
        e.score = static_cast<std::int32_t>(IntField(info, "score", 0, kMaxScore, 0));
        std::int64_t now = Now();
        std::string day = DayName(now);
        // The reply carries the score the store returns, which need not be the one just posted.
        std::int32_t kept = store->AddChallengeEntry(day, e, now);
        // Raised only after the store has the entry. Raised earlier, a reader could see the new
        // number, read the list without this score and cache it as up to date.
        ++postGeneration;
        SendJson(res, OJson{{"result", "ok"}, {"day", day}, {"score", kept}});
    }

    // ---- cloud functions ----

    void Function(const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        Json params = Json::object();
        // An empty body stands for no parameters, so functions that need none can be called
        // without one.
        if (!req.body.empty()) params = ParseObject(req.body, kMaxParamDepth, "parameters");
        if (params.size() > kMaxParams) throw Refusal{400, "too many parameters"};
        // The common frame of every function's reply; branches add to it or change it.
        // GetTimeServer adds nothing, since server_time is already here.
        OJson out{{"result_code", 0}, {"extra", ""}, {"is_new", false}, {"server_time", Now()}};
        if (name == "GetGlobalRanking") {
            auto skip = static_cast<int>(IntField(params, "skip_index", 0, 1'000'000, 0));
            // A limit over 100 is accepted and cut to 100 below, so 500 returns up to 100 rows,
            // while 0 is refused.
            auto limit = static_cast<int>(IntField(params, "limit", 1, INT32_MAX, kRankingLimit));
            std::int64_t figure = IntField(params, "total_ranking", INT64_MIN, INT64_MAX, 0);
            OJson rows = OJson::array();
            for (const PlayerProfile& p : store->GlobalRanking(skip, std::min(limit, kRankingLimit)))
                rows.push_back(OJson{{"exp", p.exp},
                                     {"total_ranking", p.totalRanking},
                                     {"total_crown", p.totalCrown},
                                     {"total_star", p.totalStar},
                                     {"facebook_id", p.facebookId},
                                     {"facebook_name", p.facebookName},
                                     {"country", p.country},
                                     {"isVip", p.isVip}});
            // The place the caller's own figure would take: with four players above it, index_me
            // is 5. The figure comes from the request, so no session is needed.
            out["index_me"] = store->CountRankedAbove(figure) + 1;
            out["data"] = std::move(rows);
        } else if (name == "GetEachSongRanking") {
            auto song = static_cast<std::int32_t>(RequiredInt(params, "song_id", INT32_MIN, INT32_MAX));
            OJson rows = OJson::array();
            for (const SongScore& s : store->SongRanking(song, kRankingLimit))
                rows.push_back(OJson{{"exp", s.exp},
                                     {"facebook_id", s.facebookId},
                                     {"facebook_name", s.facebookName},
                                     {"score", s.score},
                                     {"isVip", s.isVip}});
            out["data"] = std::move(rows);
        } else if (name == "SongScoreUpdate") {
            // Settled before the parameters are read, so a caller without a session gets 401
            // whatever it sent.
            Account me = RequireAccount(req);
            auto song = static_cast<std::int32_t>(RequiredInt(params, "song_id", INT32_MIN, INT32_MAX));
            auto it = params.find("profile");
            if (it == params.end() || !it->is_string()) throw Refusal{400, "profile must be text"};
            // The profile is JSON text inside a JSON string, so it is parsed a second time, and
            // must be flat.
            Json row = ParseObject(it->get_ref<const std::string&>(), 1, "profile");
            SongScore s;
            s.facebookId = TextField(row, "facebook_id", kMaxId);
            // An absent facebook_id reads as empty and never equals an account number, so leaving
            // it out is refused as well.
            if (s.facebookId != std::to_string(me.id))
                throw Refusal{403, "profile belongs to another account"};
            s.facebookName = TextField(row, "facebook_name", kMaxName);
            s.exp = IntField(row, "exp", 0, INT64_MAX, 0);
            s.score = static_cast<std::int32_t>(IntField(row, "score", 0, kMaxScore, 0));
            store->RaiseSongScore(song, s);
        } else if (name == "Login" || name == "UpdateUserData") {
            Account me = RequireAccount(req);
            // Both functions take the same full profile and differ only in how it is saved.
            // UpdateUserData saves and returns the bare frame; Login either gets its own data back
            // as new or is given the stored copy.
            auto [profile, songs, data] = ReadProfile(params);
            if (profile.facebookId != std::to_string(me.id))
                throw Refusal{403, "profile belongs to another account"};
            if (name == "UpdateUserData") {
                store->SaveProfile(profile, songs, false);
            } else if (store->SaveProfile(profile, songs, true)) {
                out["is_new"] = true;
                out["data"] = std::move(data);
            } else {
                // Login's save returned false, so the stored profile is sent with result_code 2 in
                // place of the submitted one. A missing or unparsable copy becomes a StoreError,
                // which Guard answers with 503.
                auto stored = store->Profile(profile.facebookId);
                auto copy = stored ? ParseOrderedJsonValue(stored->data) : std::nullopt;
                if (!copy)
                    throw StoreError("stored profile of " + LogQuote(profile.facebookId) + " is unreadable");
                out["result_code"] = 2;
                out["data"] = std::move(*copy);
            }
        } else if (name == "GetTimeServer") {
        } else {
            throw Refusal{404, "no such function"};
        }
        SendJson(res, out);
    }

    // The profile of "user_data_raw", with the figures the rankings use
    // worked out here from its songs rather than taken from the device.
    std::tuple<PlayerProfile, std::vector<SongBest>, OJson> ReadProfile(const Json& params) {
        auto it = params.find("user_data_raw");
        if (it == params.end() || !it->is_string()) throw Refusal{400, "user_data_raw must be text"};
        const auto& text = it->get_ref<const std::string&>();
        // Measured on the text after the outer JSON has been unescaped, not on the bytes that
        // arrived.
        if (text.size() > kMaxProfileText) throw Refusal{400, "user_data_raw too large"};
        if (!IsValidUtf8(text)) throw Refusal{400, "user_data_raw is not UTF-8"};
        auto parsed = ParseOrderedJsonValue(text);
        if (!parsed || !parsed->is_object()) throw Refusal{400, "user_data_raw is not a JSON object"};
        OJson data = std::move(*parsed);
        if (Depth(Json(data)) > kMaxProfileDepth) throw Refusal{400, "user_data_raw is nested too deeply"};
        // The field helpers take plain Json, while data stays ordered so that the stored and
        // returned text keeps the client's key order.
        Json plain = data;
        PlayerProfile p;
        p.facebookId = TextField(plain, "facebook_id", kMaxId);
        p.facebookName = TextField(plain, "facebook_name", kMaxName);
        p.country = TextField(plain, "country", 8);
        // Half the range leaves room for the crown bonus: at most 5000 songs with 3 crowns at
        // 10000 each, 150 million, so the sum below cannot overflow.
        p.exp = IntField(plain, "exp", 0, INT64_MAX / 2, 0);
        std::vector<SongBest> songs;
        std::int64_t crowns = 0, stars = 0;
        if (auto s = plain.find("song_data"); s != plain.end() && !s->is_null()) {
            if (!s->is_array() || s->size() > kMaxSongs)
                throw Refusal{400, "song_data must be a list of songs"};
            for (const Json& row : *s) {
                if (!row.is_object()) throw Refusal{400, "song_data must be a list of songs"};
                auto id = static_cast<std::int32_t>(IntField(row, "id", INT32_MIN, INT32_MAX, 0));
                auto score = static_cast<std::int32_t>(IntField(row, "score", 0, kMaxScore, 0));
                std::int64_t star = IntField(row, "star", 0, 6, 0);
                stars += star;
                // Stars 4, 5 and 6 bring 1, 2 and 3 crowns; 3 or fewer bring none.
                crowns += std::max<std::int64_t>(0, star - 3);
                songs.push_back({id, score});
            }
        }
        p.totalCrown = static_cast<std::int32_t>(crowns);
        p.totalStar = stars;
        // With exp 200 and two songs of 5 and 2 stars there are 7 stars and 2 crowns, and the
        // figure is 200 + 20000 = 20200.
        p.totalRanking = p.exp + 10000 * crowns;
        // Replaces or adds the three totals, so the text kept, the text returned and the columns
        // used for ranking agree. The dump has to follow, or it would store the client's own
        // numbers.
        data["total_crown"] = p.totalCrown;
        data["total_star"] = p.totalStar;
        data["total_ranking"] = p.totalRanking;
        p.data = data.dump(-1, ' ', false, Json::error_handler_t::replace);
        return {std::move(p), std::move(songs), std::move(data)};
    }

    // ---- social accounts ----

    static std::string BearerToken(const httplib::Request& req) {
        const std::string& h = req.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        if (h.rfind(prefix, 0) != 0) return {};
        std::string token = h.substr(prefix.size());
        if (token.size() != 64) return {};
        for (char c : token)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        return token;
    }

    // The gate for handlers that need a session: it returns the account or throws a 401, so code
    // after the call can take the account as given.
    Account RequireAccount(const httplib::Request& req) {
        std::string token = BearerToken(req);
        if (token.empty()) throw Refusal{401, "missing or malformed session token"};
        // Sessions are looked up by digest, as SessionReply files them; both sides must use the
        // same TokenDigest.
        auto id = store->SessionAccount(TokenDigest(token));
        auto account = id ? store->AccountById(*id) : std::nullopt;
        if (!account) throw Refusal{401, "unknown session"};
        return *account;
    }

    std::pair<std::string, std::string> Credentials(const Json& body) {
        std::string name = TextField(body, "name", kMaxName);
        // Refuses an empty name and one made only of spaces, both of which give npos. Spaces
        // around other characters are kept as part of the name.
        if (name.find_first_not_of(' ') == std::string::npos) throw Refusal{400, "name is missing"};
        auto it = body.find("password");
        if (it == body.end() || !it->is_string()) throw Refusal{400, "password is missing"};
        // The password is passed on without length or character checks; Register applies its own,
        // and Login only compares.
        return {name, it->get<std::string>()};
    }

    // Opens a new session for the account. The store gets the digest alone, so this reply is the
    // one place the token itself is handed out. Sessions opened earlier are left in place.
    OJson SessionReply(const Account& a) {
        std::string token = NewSessionToken();
        store->AddSession(TokenDigest(token), a.id, Now());
        return OJson{{"id", std::to_string(a.id)}, {"name", a.name}, {"token", token}};
    }

    void Register(const httplib::Request& req, httplib::Response& res) {
        Json body = ParseObject(req.body, 1, "body");
        auto [name, password] = Credentials(body);
        // The lower bound counts characters and the upper one bytes: eight two-byte letters pass,
        // though they take 16 bytes.
        if (Utf8Length(password) < 8 || password.size() > 1024 || !IsValidUtf8(password))
            throw Refusal{400, "password must be 8 to 1024 bytes of text"};
        std::string email = TextField(body, "email", kMaxEmail);
        if (!email.empty() && email.find('@') == std::string::npos)
            throw Refusal{400, "email is not an address"};
        // Hashing is the costly step, so it waits until every check on the input has passed.
        std::string hash = HashPassword(password);
        if (hash.empty()) throw std::runtime_error("password hashing ran out of memory");
        // Whether the name is free is decided by the insert itself; a lookup beforehand would let
        // two requests both find it free.
        auto id = store->CreateAccount(name, email, hash, Now());
        if (!id) throw Refusal{409, "name is taken"};
        Log::Info("account " + std::to_string(*id) + " created: " + LogQuote(name));
        SendJson(res, SessionReply(Account{*id, name, email, {}}));
    }

    void Login(const httplib::Request& req, httplib::Response& res) {
        Json body = ParseObject(req.body, 1, "body");
        auto [name, password] = Credentials(body);
        auto account = store->AccountByName(name);
        if (!account) {
            // The result is dropped; the call is made for the time it takes. The message below is
            // the same as for a wrong password, so the reply does not tell which of the two was
            // wrong.
            VerifyPassword(DummyHash(), password);
            throw Refusal{401, "wrong name or password"};
        }
        if (!VerifyPassword(account->passwordHash, password)) throw Refusal{401, "wrong name or password"};
        SendJson(res, SessionReply(*account));
    }

    void Logout(const httplib::Request& req, httplib::Response& res) {
        // Called for its exception alone: an unknown session gets 401 instead of an ok.
        RequireAccount(req);
        // Ends just the session whose token was sent; others of the same account go on.
        store->DeleteSession(TokenDigest(BearerToken(req)));
        SendJson(res, OJson{{"result", "ok"}});
    }

    void UploadPicture(const httplib::Request& req, httplib::Response& res) {
        Account me = RequireAccount(req);
        // The request body is the image itself, not a form, so it goes to the store byte for byte.
        if (!LooksLikePng(req.body, kMaxPictureSide))
            throw Refusal{400, "picture must be a PNG of at most 512x512"};
        store->SetPicture(me.id, req.body);
        SendJson(res, OJson{{"result", "ok"}});
    }

    static std::vector<std::string> Fields(const httplib::Request& req) {
        std::string text = req.has_param("fields") ? req.get_param_value("fields") : "id,name";
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at <= text.size()) {
            // Without another comma find gives npos, and min turns that into the end of the text.
            // "id,name" yields [0,2) and [3,7). An empty value yields one empty name, which
            // matches no field.
            std::size_t comma = std::min(text.find(',', at), text.size());
            out.push_back(text.substr(at, comma - at));
            at = comma + 1;
        }
        return out;
    }

    void Me(const httplib::Request& req, httplib::Response& res) {
        Account me = RequireAccount(req);
        OJson out = OJson::object();
        // Keys appear in the order asked for. Unknown names are passed over, and a repeated one
        // just writes the same key again.
        for (const std::string& f : Fields(req)) {
            if (f == "id") out["id"] = std::to_string(me.id);
            if (f == "name") out["name"] = me.name;
            if (f == "email") out["email"] = me.email;
        }
        SendJson(res, out);
    }

    void MyFriends(const httplib::Request& req, httplib::Response& res) {
        Account me = RequireAccount(req);
        int limit = kFriendsLimit;
        if (req.has_param("limit")) {
            auto v = ParseInt64(req.get_param_value("limit"));
            if (!v || *v < 1) throw Refusal{400, "limit must be a positive number"};
            // Cut to the limit while still 64 bits wide, so a huge number cannot wrap in the cast
            // to int.
            limit = static_cast<int>(std::min<std::int64_t>(*v, kFriendsLimit));
        }
        auto fields = Fields(req);
        auto wants = [&](const char* f) {
            return std::find(fields.begin(), fields.end(), f) != fields.end();
        };
        OJson rows = OJson::array();
        // A friend's e-mail address is theirs: only id and name are shown.
        for (const Account& a : store->Friends(me.id, limit)) {
            OJson row = OJson::object();
            if (wants("id")) row["id"] = std::to_string(a.id);
            if (wants("name")) row["name"] = a.name;
            rows.push_back(std::move(row));
        }
        SendJson(res, OJson{{"data", std::move(rows)}});
    }

    void PictureOf(const httplib::Request& req, httplib::Response& res) {
        auto id = ParseInt64(req.matches[1].str());
        std::string type = req.has_param("type") ? req.get_param_value("type") : "small";
        // The side matters only for the generated avatar; an uploaded picture is sent as stored,
        // whatever type was asked for. Zero marks an unknown type.
        int side = type == "small" ? 50 : type == "normal" ? 100 : type == "large" ? 200 : 0;
        if (side == 0) throw Refusal{400, "type must be small, normal or large"};
        auto account = id ? store->AccountById(*id) : std::nullopt;
        if (!account) throw Refusal{404, "no such account"};
        auto png = store->Picture(account->id);
        res.status = 200;
        // A client may reuse the picture for five minutes, so a new upload can take that long to
        // show.
        res.set_header("Cache-Control", "max-age=300");
        res.set_content(png ? *png : AvatarPng(account->name, side), "image/png");
    }

    // Hashed once, on the first call, and then shared; the language makes that first
    // initialisation safe across threads.
    const std::string& DummyHash() {
        static const std::string hash = HashPassword("not a password of anyone");
        return hash;
    }
};

// The library listens with a backlog of 5: 64 clients connecting at once
// would see dropped handshakes retried a second later. Listening again on the
// bound socket raises it.
class HttpServer final : public httplib::Server {
  public:
    // Works only between binding and closing; before a bind there is no socket and the call does
    // nothing.
    void RaiseBacklog(int n) {
        if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, n);
    }
};

BackendServer::BackendServer(std::shared_ptr<Store> store, ServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(store), std::move(options))),
      http_(std::make_unique<HttpServer>()) {
    int threads = std::max(1, impl_->opt.threads);
    // The library runs this when it starts listening, after the constructor has returned, so
    // threads is captured by value. It also takes over the pool it is given.
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http_->set_payload_max_length(kMaxBody);
    http_->set_keep_alive_max_count(10000);
    // A worker stays with its connection while it is kept alive: a short wait
    // keeps idle clients from holding every worker.
    http_->set_keep_alive_timeout(2);
    http_->set_read_timeout(10);
    http_->set_write_timeout(10);
    http_->set_tcp_nodelay(true);
    // Called for error statuses. Replies Guard has already written have a body and are left alone;
    // this fills in those the library makes itself, such as an unknown path.
    http_->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                     httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        // Bodies over the limits are a bad request like any other malformed one.
        if (res.status == 413) res.status = 400;
        const char* why = res.status == 404 ? "no such path" : res.status == 400 ? "bad request" : "refused";
        SendJson(res, OJson{{"result_code", -1}, {"extra", why}}, res.status);
        return httplib::Server::HandlerResponse::Handled;
    }));
    impl_->Route(*http_);
}

BackendServer::~BackendServer() {
    Stop();
}

// Returns the port in use, or -1 if binding fails. Port 0 lets the system choose one. While the
// server thread exists a further call returns the same port and ignores its arguments.
int BackendServer::Start(const std::string& host, int port) {
    if (thread_.joinable()) return port_;
    int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) return -1;
    // The constructor always makes an HttpServer, which makes the cast valid. The call needs the
    // socket bound just above.
    static_cast<HttpServer&>(*http_).RaiseBacklog(1024);
    host_ = host;
    port_ = bound;
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // listen_after_bind marks the server running before its accept loop; wait for that, bounded.
    for (int i = 0; i < 5000 && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The port is returned even if the wait ran out: the socket is bound by then, so clients can
    // already connect and queue.
    return port_;
}

// Can be called again or without a Start, as there is then no thread to join. The destructor
// relies on it, because destroying a thread still joinable would end the program.
void BackendServer::Stop() {
    if (!thread_.joinable()) return;
    // The library's stop acts only on a server already running, which is why Start waits for that;
    // otherwise the join could hang.
    http_->stop();
    thread_.join();
}

// Meaningful after a successful Start: it uses the host text given there and the port really
// bound, so it also works when port 0 was asked for.
std::string BackendServer::Url() const {
    return "http://" + host_ + ":" + std::to_string(port_) + "/";
}

}  // namespace vk::server
