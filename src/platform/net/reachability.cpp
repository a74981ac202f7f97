/*
 * Decides whether the system has a usable default route by reading the kernel's IPv4 and IPv6
 * route tables as text. IsReachable asks the offline option, then the override, then the tables;
 * HasDefaultRoute takes the tables as strings, so it needs no files.
 */
#include "platform/net/reachability.hpp"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/options.hpp"

namespace vk::Network {
namespace {

constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

std::optional<bool>& Override() {
    static std::optional<bool> value;
    return value;
}

std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string f; in >> f;) out.push_back(f);
    return out;
}

// The whole field must be hexadecimal: "0003" gives 3, while "00g3" stops after two characters and
// is refused. Text with no digits makes stoul throw, which counts as refused too.
bool ParseHex(const std::string& s, unsigned long& out) {
    try {
        std::size_t used = 0;
        out = std::stoul(s, &used, 16);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

bool Usable(const std::string& iface, const std::string& flagsHex) {
    unsigned long flags = 0;
    // Flags 0003 pass; 0203 has the reject bit and fails.
    return iface != "lo" && ParseHex(flagsHex, flags) && (flags & kRouteUp) && !(flags & kRouteReject);
}

// Iface Destination Gateway Flags RefCnt Use Metric Mask ...
bool HasIpv4Default(std::string_view table) {
    std::istringstream in{std::string(table)};
    for (std::string line; std::getline(in, line);) {
        auto f = Fields(line);
        if (f.size() < 8 || f[0] == "Iface") continue;
        if (f[1] == "00000000" && f[7] == "00000000" && Usable(f[0], f[3])) return true;
    }
    return false;
}

// Destination Prefix Source Prefix NextHop Metric RefCnt Use Flags Iface
bool HasIpv6Default(std::string_view table) {
    std::istringstream in{std::string(table)};
    for (std::string line; std::getline(in, line);) {
        auto f = Fields(line);
        if (f.size() < 10) continue;
        if (f[0] == std::string(32, '0') && f[1] == "00" && Usable(f[9], f[8])) return true;
    }
    return false;
}

// A file that cannot be opened gives an empty string, which reads as a table with no routes.
std::string ReadAll(const char* path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

bool HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes) {
    return HasIpv4Default(ipv4Routes) || HasIpv6Default(ipv6Routes);
}

bool IsReachable() {
    if (AppOptions::Get().offline) return false;
    if (Override()) return *Override();
    return HasDefaultRoute(ReadAll("/proc/net/route"), ReadAll("/proc/net/ipv6_route"));
}

void SetReachableOverride(std::optional<bool> reachable) {
    Override() = reachable;
}

}  // namespace vk::Network
