#pragma once
// velkari-server's HTTP side: the score server at the root ("challengelist",
// "addme"), the cloud functions under /functions/NAME and the social
// accounts under /auth/ and /graph/. One object serves on its own threads
// until Stop; the game embeds it the same way the program runs it.
//
//   vk::server::BackendServer server(std::move(store), options);
//   int port = server.Start("127.0.0.1", 0);   // -1 when the address cannot be bound
//   ... server.Url() ...                        // "http://127.0.0.1:PORT/"
//   server.Stop();
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/clock.hpp"
#include "server/store.hpp"

namespace httplib {
class Server;
}

namespace vk::server {

// The built-in catalogue's songs, the rotation when none is configured.
const std::vector<std::int32_t>& DefaultRotation();
// "YYYY-MM-DD" of a moment, in UTC.
std::string DayName(std::int64_t unixMillis);
// Comma-separated catalogue ids; false on anything else (or an empty list).
bool ParseRotation(const std::string& text, std::vector<std::int32_t>& out);

struct ServerOptions {
    std::vector<std::int32_t> rotation = DefaultRotation();
    std::shared_ptr<WallClock> clock = std::make_shared<SystemWallClock>();
    // Connections served at once; each keeps its worker while it stays open.
    int threads = 8;
    // "addme" per address: a bucket of `addmeBurst` posts refilled at this rate.
    double addmePerSecond = 2;
    int addmeBurst = 20;
    int challengeListLimit = 100;
    // A challenge list is answered again from memory for this long, unless a
    // post came through this server; 0 reads the store every time.
    int challengeCacheMillis = 1000;
};

class BackendServer {
  public:
    BackendServer(std::shared_ptr<Store> store, ServerOptions options);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Binds host:port (0: any free port) and serves on a thread of its own.
    // Returns the port, or -1.
    int Start(const std::string& host, int port);
    // Stops accepting, finishes the requests under way, joins the threads.
    void Stop();
    int port() const { return port_; }
    // "http://HOST:PORT/"
    std::string Url() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    std::string host_;
    int port_ = -1;
};

}  // namespace vk::server
