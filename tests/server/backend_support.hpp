#pragma once
// Fixtures for the back end's tests: a fresh store of each kind (a SQLite
// file in a temporary folder, or a schema of its own in the throwaway
// PostgreSQL cluster), and the server on a loopback port over it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/backend_server.hpp"
#include "server/store.hpp"
#include "support/server_process.hpp"
#include "support/test_support.hpp"

namespace vktest::backend {

using Json = nlohmann::json;

using vktest::LoopbackClient;

// The two kinds every store and server test runs on.
inline const char* kKinds[] = {"sqlite", "postgresql"};
std::string KindName(const ::testing::TestParamInfo<const char*>& info);

// The cluster's address, or nothing with the reason. The ctest fixture
// starts one cluster for the run (VELKARI_TEST_PG_STATE); a test binary run
// by hand starts its own and stops it at exit.
std::optional<std::string> PostgresUrl(std::string& whyNot);

class StoreKindTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override;
    // A store at this test's address; a second call opens the same data again.
    std::unique_ptr<vk::server::Store> Open();
    bool postgres() const { return std::string(GetParam()) == "postgresql"; }
    std::string url;
    TempDir dir;
};

struct Reply {
    int status = 0;  // 0: no reply at all
    std::string body;
    std::string contentType;
    Json json() const;
};

class ServerTest : public StoreKindTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Restarts the server on the same data (a fresh store object).
    void Restart();

    Reply Get(const std::string& path, const std::string& token = {});
    Reply PostBody(const std::string& path, const std::string& body, const std::string& contentType,
                   const std::string& token = {});
    Reply PostJson(const std::string& path, const Json& body, const std::string& token = {});
    // "addme" as the game sends it: one URL-encoded form field "data".
    Reply AddMe(const std::string& data);
    Reply Call(const std::string& function, const Json& params, const std::string& token = {});
    // Creates an account; its id and a session token.
    std::pair<std::string, std::string> Register(const std::string& name,
                                                 const std::string& password = "correct horse");

    virtual vk::server::ServerOptions Options();
    std::shared_ptr<vk::server::ManualWallClock> clock =
        std::make_shared<vk::server::ManualWallClock>(1'798'588'800'000);  // 2026-12-30 00:00 UTC
    std::unique_ptr<vk::server::BackendServer> server;
    int port = 0;
};

}  // namespace vktest::backend
