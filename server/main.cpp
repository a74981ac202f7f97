// velkari-server: the score server, the cloud functions and the social
// accounts of the game, over HTTP.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "server/backend_server.hpp"
#include "server/secrets.hpp"
#include "server/text.hpp"

namespace {

// The defaults in this text are typed by hand, so a change to one must be repeated here: address,
// database and thread count are set in main, while the rate of 2 and the burst of 20 come from
// ServerOptions.
const char* kUsage =
    "usage: velkari-server [--listen ADDR:PORT] [--database URL] [--log FILE]\n"
    "                      [--rotation ID,ID,...] [--threads N] [--addme-rate POSTS_PER_SECOND]\n"
    "       velkari-server [--database URL] friends add NAME NAME\n"
    "  --listen    address to serve on (default 127.0.0.1:3000; port 0 picks a free one)\n"
    "  --database  sqlite:PATH (default sqlite:velkari-server.sqlite) or postgresql://...\n"
    "  --log       also write the log to FILE\n"
    "  --rotation  catalogue ids of the daily challenge songs, one per day in turn\n"
    "  --threads   connections served at once (default 64)\n"
    "  --addme-rate  score posts per second allowed to one address (default 2, bursts of 20)\n";

// Returns the exit status for main to pass on: 2 for a bad command line, while libsodium, the
// database or the listening socket failing gives 1.
int Fail(const std::string& why) {
    std::fprintf(stderr, "velkari-server: %s\n%s", why.c_str(), kUsage);
    return 2;
}

int Friends(vk::server::Store& store, const std::string& a, const std::string& b) {
    auto first = store.AccountByName(a), second = store.AccountByName(b);
    // The pairs hold pointers, so neither account is copied; the first name without an account
    // ends the command, before anything is written.
    for (auto [account, name] : {std::pair{&first, &a}, std::pair{&second, &b}}) {
        if (!*account) {
            std::fprintf(stderr, "velkari-server: no account named %s\n",
                         vk::server::LogQuote(*name).c_str());
            return 1;
        }
    }
    // Compares ids instead of the typed names, so the check holds however the store matches names.
    if (first->id == second->id) {
        std::fprintf(stderr, "velkari-server: an account cannot befriend itself\n");
        return 1;
    }
    // A repeated command is no error: false only changes the wording, and the status stays 0.
    bool added = store.AddFriends(first->id, second->id);
    std::printf("%s and %s %s friends\n", vk::server::LogQuote(a).c_str(), vk::server::LogQuote(b).c_str(),
                added ? "are now" : "already were");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string listen = "127.0.0.1:3000", database = "sqlite:velkari-server.sqlite", logFile;
    vk::server::ServerOptions options;
    // Replaces the struct's default of 8; an open connection keeps its worker, so this bounds how
    // many clients are served at once.
    options.threads = 64;
    std::vector<std::string> command;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves the loop's own i past the value it takes, so the value is not read again as an
        // argument. With nothing left it returns false and leaves out unchanged.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::printf("%s", kUsage);
            return 0;
        } else if (arg == "--listen") {
            if (!value(listen)) return Fail("--listen needs ADDR:PORT");
        } else if (arg == "--database") {
            if (!value(database)) return Fail("--database needs an address");
        } else if (arg == "--log") {
            if (!value(logFile)) return Fail("--log needs a file");
        } else if (arg == "--rotation") {
            if (!value(v) || !vk::server::ParseRotation(v, options.rotation))
                return Fail("--rotation needs catalogue ids separated by commas");
        } else if (arg == "--threads") {
            // A missing value and an unparsable one both end as nullopt and share one message. The
            // range check comes before the narrowing to int.
            auto n = value(v) ? vk::server::ParseInt64(v) : std::nullopt;
            if (!n || *n < 1 || *n > 1024) return Fail("--threads needs a number from 1 to 1024");
            options.threads = static_cast<int>(*n);
        } else if (arg == "--addme-rate") {
            auto n = value(v) ? vk::server::ParseInt64(v) : std::nullopt;
            if (!n || *n < 1) return Fail("--addme-rate needs a positive number");
            options.addmePerSecond = static_cast<double>(*n);
            // The burst follows the rate but stays within 20 to 1,000,000, which also keeps the
            // cast to int in range: a rate of 5 gives a burst of 20, 500 gives 500.
            options.addmeBurst =
                static_cast<int>(std::max<std::int64_t>(20, std::min<std::int64_t>(*n, 1'000'000)));
        } else if (arg.rfind("--", 0) == 0) {
            return Fail("unknown flag " + arg);
        } else {
            // Plain words are gathered in order wherever they stand, so flags may come before,
            // between or after them.
            command.push_back(arg);
        }
    }
    // No words means serve; otherwise exactly four are needed, which makes command[2] and
    // command[3] valid further down.
    if (!command.empty() && !(command.size() == 4 && command[0] == "friends" && command[1] == "add"))
        return Fail("unknown command");
    // Splits at the last colon, so a host may contain colons itself. Without a colon port stays
    // empty and the next check returns before substr could use npos; a colon at 0 means an empty
    // host.
    std::size_t colon = listen.rfind(':');
    auto port = colon == std::string::npos ? std::nullopt : vk::server::ParseInt64(listen.substr(colon + 1));
    if (!port || *port < 0 || *port > 65535 || colon == 0) return Fail("--listen needs ADDR:PORT");
    std::string host = listen.substr(0, colon);

    if (!logFile.empty() && !vk::Log::OpenFile(logFile)) {
        std::fprintf(stderr, "velkari-server: cannot open log file %s\n", logFile.c_str());
        return 2;
    }
    if (!vk::server::InitSecrets()) {
        vk::Log::Error("libsodium could not start");
        return 1;
    }
    // SIGTERM and SIGINT are taken by sigwait below, on this thread only.
    sigset_t stopSignals;
    // Blocked before the store and the server exist, because new threads inherit the mask; a
    // thread with these signals unblocked could take one and end the process without Stop. A
    // signal that arrives during startup stays pending until sigwait.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::shared_ptr<vk::server::Store> store = vk::server::OpenStore(database, error);
    if (!store) {
        vk::Log::Error("cannot open the database: " + error);
        return 1;
    }
    if (!command.empty()) return Friends(*store, command[2], command[3]);

    int code = 0;
    {
        // The enclosing block destroys the server before main gives up its own share of the store
        // below.
        vk::server::BackendServer server(store, options);
        int bound = server.Start(host, static_cast<int>(*port));
        if (bound < 0) {
            vk::Log::Error("cannot listen on " + listen);
            return 1;
        }
        vk::Log::Info("velkari-server listening on " + host + ":" + std::to_string(bound));
        // Prints the bound port, which differs from the requested one when that was 0. The flush
        // matters when stdout is a pipe: the line would otherwise sit in the buffer while sigwait
        // blocks.
        std::printf("listening on %s:%d\n", host.c_str(), bound);
        std::fflush(stdout);
        int sig = 0;
        sigwait(&stopSignals, &sig);
        vk::Log::Info(std::string("velkari-server stopping on ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT"));
        server.Stop();
    }
    store.reset();
    vk::Log::Info("velkari-server stopped");
    vk::Log::CloseFile();
    return code;
}
