#pragma once
// Whether the network can be reached at all: a cheap local check, not a
// probe of any server.
#include <optional>
#include <string_view>

namespace vk::Network {

// Not reachable under --offline; otherwise the override if one is set, else
// whether the system has a default route.
bool IsReachable();
// For tests: a fixed answer in place of the route check; nullopt clears it.
void SetReachableOverride(std::optional<bool> reachable);
// Whether route tables in the forms of /proc/net/route and /proc/net/ipv6_route
// hold a default route that is up, not a reject route and not on the loopback.
bool HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes);

}  // namespace vk::Network
