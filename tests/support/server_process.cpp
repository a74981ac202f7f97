/*
 * Runs the server program as a child process, learns its port from its standard output, and
 * reports how it ended. The constructor spawns it with standard output on a pipe and standard
 * error in a log file inside a temporary folder; WaitForPort reads the pipe, and the destructor
 * kills and reaps a child that nobody has waited for. Until WaitForPort succeeds the port is 0, so
 * Url gives a usable address only after it.
 */
#include "support/server_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

extern char** environ;

namespace vktest {

namespace {

std::string LogPath(const TempDir& folder) {
    return (folder.path() / "server.log").string();
}

}  // namespace

httplib::Client LoopbackClient(int port) {
    httplib::Client c("127.0.0.1", port);
    c.set_tcp_nodelay(true);
    c.set_connection_timeout(30);
    c.set_read_timeout(60);
    c.set_write_timeout(60);
    return c;
}

std::vector<std::string> LoopbackArgs(const std::string& database, std::vector<std::string> more) {
    std::vector<std::string> args{"--listen", "127.0.0.1:0", "--database", database};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

ServerProcess::ServerProcess(std::vector<std::string> args) {
    int out[2];
    // If the pipe fails, pid_ and out_ stay -1, which the other methods take as never started.
    // O_CLOEXEC keeps both ends out of the child; the dup2 copy on descriptor 1 does not carry the
    // flag.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    const std::string log = LogPath(folder_);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    args.insert(args.begin(), VK_SERVER_BIN);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change between here and the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, VK_SERVER_BIN, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, reading would never meet end of file when the program
    // ends early.
    close(out[1]);
    out_ = out[0];
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        Wait();
    }
    if (out_ >= 0) close(out_);
    if (::testing::Test::HasFailure())
        std::cerr << "---- velkari-server " << pid_ << " wrote:\n" << Log() << "---- end of velkari-server\n";
}

int ServerProcess::WaitForPort() {
    if (port_ > 0 || out_ < 0) return port_;
    std::string line;
    char c;
    while (true) {
        pollfd p{out_, POLLIN, 0};
        // The 30 s limit is for each byte, not the whole line. Time-out, error and end of file all
        // give 0.
        if (poll(&p, 1, 30000) <= 0 || read(out_, &c, 1) != 1) return 0;
        if (c == '\n') break;
        line += c;
    }
    auto colon = line.rfind(':');
    if (line.rfind("listening on ", 0) == 0 && colon != std::string::npos)
        port_ = std::atoi(line.c_str() + colon + 1);
    return port_;
}

std::string ServerProcess::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void ServerProcess::Signal(int sig) {
    // Once reaped, the pid may belong to another process, hence the exited_ test.
    if (pid_ > 0 && !exited_) kill(pid_, sig);
}

int ServerProcess::Wait() {
    if (pid_ <= 0) return -1;
    if (exited_) return code_;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    exited_ = true;
    // A child ended by SIGKILL (9) gives 137.
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return code_;
}

std::string ServerProcess::Log() const {
    std::ifstream in(LogPath(folder_));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Account RegisterPlayer(int port, const std::string& name, const std::string& password) {
    httplib::Client c = LoopbackClient(port);
    auto r = c.Post("/auth/register", nlohmann::json{{"name", name}, {"password", password}}.dump(),
                    "application/json");
    Account account;
    if (!r) {
        account.error = "no reply: " + httplib::to_string(r.error());
        return account;
    }
    // With exceptions off, malformed JSON yields a discarded value, which is not an object; a
    // missing key reads as null, which is not a string.
    auto body = nlohmann::json::parse(r->body, nullptr, false);
    if (r->status != 200 || !body.is_object() || !body["id"].is_string() || !body["token"].is_string()) {
        account.error = std::to_string(r->status) + " " + r->body;
        return account;
    }
    account.id = body["id"];
    account.token = body["token"];
    return account;
}

}  // namespace vktest
