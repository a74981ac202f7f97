#pragma once
// A loopback HTTP server for tests, on a free port of 127.0.0.1.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace vktest {

class HttpServer {
public:
    HttpServer() {
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // The listener runs on its own thread; wait (bounded) until it accepts.
        for (int i = 0; i < 2000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HttpServer() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    httplib::Server server;

private:
    int port_ = 0;
    std::thread thread_;
};

}  // namespace vktest
