#pragma once
// Where the game's online services are: the score server, the hosted back
// end's cloud functions and the social accounts. Each address comes from its
// setting; any that is not set is served by velkari-server's own code inside
// this process, on 127.0.0.1 with a free port and "backend.sqlite" in the
// data folder, so the challenge and the leaderboards work without a network.
//
//   auto a = vk::BackendHost::Addresses();   // starts the embedded server if needed
//   HttpRequest::Get(a.scoreServerUrl + "challengelist");
//   POST a.backendUrl + "functions/GetGlobalRanking"   (JSON parameter map)
//   POST a.socialUrl + "auth/login", GET a.socialUrl + "graph/me?fields=id,name,email"
//   vk::BackendHost::Stop();                 // at exit
#include <cstdint>
#include <string>
#include <vector>

namespace vk {

struct ServiceAddresses {
    std::string scoreServerUrl;  // setting "scoreServerUrl" (VELKARI_SCORE_SERVER_URL)
    std::string backendUrl;      // setting "backendUrl" (VELKARI_BACKEND_URL)
    std::string socialUrl;       // setting "socialUrl" (VELKARI_SOCIAL_URL)
};

namespace BackendHost {
// Every address ends in "/". One left empty means its service cannot be
// reached: the embedded server could not start (the reason is logged).
// Safe from any thread.
ServiceAddresses Addresses();
// The catalogue ids the embedded server's daily challenge goes through, one
// a day; taken at its next start. Unset: the built-in catalogue's songs.
void SetChallengeRotation(std::vector<std::int32_t> ids);
bool EmbeddedRunning();
// Stops the embedded server and closes its database; the next Addresses()
// starts it again. Safe to call when nothing runs.
void Stop();
}  // namespace BackendHost

}  // namespace vk
