#pragma once
// velkari-server run as its own program by a test, on 127.0.0.1 at a port
// the system picks. Its output goes to a file of its own, shown in the
// test's output when the test failed.
#include <httplib.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace vktest {

// A client of a server on 127.0.0.1 with time-outs long enough for a loaded
// machine (a password hash can take seconds there).
httplib::Client LoopbackClient(int port);

// --listen on 127.0.0.1 at a free port, --database at that address, then more.
std::vector<std::string> LoopbackArgs(const std::string& database, std::vector<std::string> more = {});

// One run of the program; killed with SIGKILL and reaped at the end unless
// it already ended.
class ServerProcess {
  public:
    explicit ServerProcess(std::vector<std::string> args);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The port of its "listening on" line, or 0 when the program ended first
    // or said something else.
    int WaitForPort();
    int port() const { return port_; }
    // http://127.0.0.1:PORT then path.
    std::string Url(const std::string& path = "/") const;
    void Signal(int sig);
    // The exit code, or 128 + the signal that ended it; -1 when it never ran.
    int Wait();
    pid_t pid() const { return pid_; }
    // What it wrote to its standard error so far.
    std::string Log() const;

  private:
    TempDir folder_;
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    bool exited_ = false;
    int code_ = -1;
};

// A new account made through the server's register call.
struct Account {
    std::string id, token;
    std::string error;  // the reply when it failed
    bool ok() const { return !token.empty(); }
};
Account RegisterPlayer(int port, const std::string& name, const std::string& password = "correct horse");

}  // namespace vktest
