/*
 * Sends requests to the score server and turns its replies into game data. Get and Post take the
 * same path: BaseUrl supplies the address, the request gets a time and a size limit, and Outcome
 * reduces the result to text or nothing before the caller's callback sees it.
 * ChallengeData::FromJson reads such a text, treating malformed JSON as no data. The entry kept in
 * clientMe is written by ToJson and sent with each posted score.
 */
#include "services/api_client.hpp"

#include <nlohmann/json.hpp>

#include "platform/data/device.hpp"
#include "platform/engine/log.hpp"
#include "platform/net/http.hpp"
#include "platform/services/backend_host.hpp"

namespace {
// Replies of the score server are small; anything near this is not one.
constexpr std::size_t kMaxReplyBytes = std::size_t{4} << 20;

// Writes to out only when the key exists and its value has a fitting type, so a default set by the
// caller survives anything else. Every T but std::string takes the number branch, which ends in an
// int: 12.9 becomes 12, while 3000000000 is above INT32_MAX and leaves out as it was.
template <class T>
void Read(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) out = it->template get<std::string>();
    } else {
        if (it->is_number_integer()) {
            auto v = it->template get<long long>();
            if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<int>(v);
        } else if (it->is_number_float()) {
            double v = it->template get<double>();
            // The range is tested before the cast because converting a double that does not fit an
            // int is undefined.
            if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<int>(v);
        }
    }
}

// The reply as text, or nothing when the request failed.
std::optional<std::string> Outcome(const vk::HttpRequest& r, const char* method) {
    if (r.succeeded()) return r.text();
    std::string why = r.error().empty() ? "no reply" : r.error();
    vk::Log::Error(std::string("APIClient ") + method + " " + r.url() + " failed: " + why);
    return std::nullopt;
}
}  // namespace

std::string ClientInfo::ToJson() const {
    nlohmann::ordered_json j;
    j["id"] = id;
    j["name"] = name;
    j["sub"] = sub;
    j["score"] = score;
    // Names are the player's own text: keep bad UTF-8 from failing the post.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<ChallengeData> ChallengeData::FromJson(const std::string& text) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // line turns into nullopt.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    ChallengeData out;
    Read(j, "day", out.day);
    Read(j, "song", out.song);
    if (auto it = j.find("data"); it != j.end() && it->is_array()) {
        for (const auto& row : *it) {
            // A row that is not an object is dropped, but an object without usable keys still adds
            // an entry of defaults.
            if (!row.is_object()) continue;
            ChallengeItemModel item;
            Read(row, "id", item.id);
            Read(row, "name", item.name);
            Read(row, "sub", item.sub);
            Read(row, "score", item.score);
            out.data.push_back(std::move(item));
        }
    }
    return out;
}

void APIClient::Awake() {
    Instance = this;
    vk::DontDestroyOnLoad(gameObject());
}

void APIClient::OnDestroy() {
    // Another component may have taken Instance in its own Awake since; this one going away must
    // not clear it.
    if (Instance.get() == this) Instance = nullptr;
}

std::string APIClient::BaseUrl() {
    // Asked on first use, so the embedded server starts only when someone needs it.
    if (url.empty()) url = vk::BackendHost::Addresses().scoreServerUrl;
    return url;
}

void APIClient::Get(const std::string& path, Callback onCompleted) {
    auto request = vk::HttpRequest::Get(BaseUrl() + path);
    request->SetTimeout(timeoutSeconds).SetMaxBodyBytes(kMaxReplyBytes).SetOwner(this);
    request->OnCompleted([cb = std::move(onCompleted)](vk::HttpRequest& r) {
        // An error page is not a challenge list: the status counts here too.
        auto text = Outcome(r, "GET");
        if (cb) cb(std::move(text));
    });
    request->Send();
}

void APIClient::Post(const std::string& path, const std::string& data, Callback onCompleted) {
    auto request = vk::HttpRequest::PostForm(BaseUrl() + path, {{"data", data}});
    request->SetTimeout(timeoutSeconds).SetMaxBodyBytes(kMaxReplyBytes).SetOwner(this);
    request->OnCompleted([cb = std::move(onCompleted)](vk::HttpRequest& r) {
        auto text = Outcome(r, "POST");
        if (text) vk::Log::Info("APIClient POST " + r.url() + ": " + *text);
        // The callback may be empty: PostScoreToServer passes none.
        if (cb) cb(std::move(text));
    });
    request->Send();
}

std::string APIClient::GetID() {
    return vk::Device::UniqueId();
}

void APIClient::SetClientData(const std::string& name, const std::string& sub) {
    // Replaces the whole entry, so a score held from before goes back to 0.
    clientMe = ClientInfo{GetID(), name, sub, 0};
}

void APIClient::PostScoreToServer(int score) {
    if (!clientMe) clientMe = ClientInfo{};
    clientMe->score = score;
    Post("addme", clientMe->ToJson(), nullptr);
}
