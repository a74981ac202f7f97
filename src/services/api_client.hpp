#pragma once
// The game's client of its score server: the day's challenge and this
// device's entry in it.
//
//   APIClient::Instance->Get("challengelist", [](std::optional<std::string> text) {
//       if (auto day = text ? ChallengeData::FromJson(*text) : std::nullopt) Show(*day);
//   });
//   APIClient::Instance->SetClientData("Anonymous", "Let's play...");
//   APIClient::Instance->PostScoreToServer(150);   // after a challenge play
//
// Callbacks run later on the main thread with the reply's text, or with
// nothing when the request failed (the reason is logged). Entries come from
// other players: show their names and mottos with markup off.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"

// This device's entry, as sent.
struct ClientInfo {
    std::string id;
    std::string name;
    std::string sub;  // the player's motto
    int score = 0;

    std::string ToJson() const;
};

// One posted entry of the day's list.
struct ChallengeItemModel {
    std::string id;
    std::string name;
    std::string sub;
    int score = 0;
};

// The reply of "challengelist". Missing or mistyped keys keep their defaults.
struct ChallengeData {
    std::string day;
    int song = 0;  // catalogue id
    std::vector<ChallengeItemModel> data;

    // Nothing when the text is not a JSON object.
    static std::optional<ChallengeData> FromJson(const std::string& text);
};

class APIClient : public vk::Component {
  public:
    using Callback = std::function<void(std::optional<std::string>)>;
    static inline vk::Ref<APIClient> Instance;
    // A server that does not answer is given up on after this long.
    static constexpr double kTimeoutSeconds = 10;

    std::optional<ClientInfo> clientMe;
    // Base address, ending in "/"; empty: the configured score server (or the embedded one).
    std::string url;
    double timeoutSeconds = kTimeoutSeconds;

    void Awake() override;
    void OnDestroy() override;

    void Get(const std::string& path, Callback onCompleted);
    // A form POST with the one field "data".
    void Post(const std::string& path, const std::string& data, Callback onCompleted);
    // The device's unique identifier, read anew each time.
    static std::string GetID();
    void SetClientData(const std::string& name, const std::string& sub);
    void PostScoreToServer(int score);

  private:
    std::string BaseUrl();
};
