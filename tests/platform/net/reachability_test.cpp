/*
 * Checks how the platform decides whether a network is reachable. The first test passes route
 * tables as text, in the layout Linux gives them under /proc/net, so the machine's own routes play
 * no part. The second sets the override and the offline option, which are shared by the whole
 * process and reset by the fixture after each test.
 */
#include "platform/net/reachability.hpp"

#include <gtest/gtest.h>

#include "platform/engine/options.hpp"

namespace {

const char* kV4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
const std::string kV6Zero(32, '0');

// Builds one tab-separated row in the header's column order; only the interface, destination,
// flags and mask vary.
std::string V4(const char* iface, const char* dest, const char* flags, const char* mask) {
    return std::string(iface) + "\t" + dest + "\t010200C0\t" + flags + "\t0\t0\t0\t" + mask + "\t0\t0\t0\n";
}
std::string V6(const std::string& dest, const char* prefix, const char* flags, const char* iface) {
    return dest + " " + prefix + " " + kV6Zero + " 00 " + kV6Zero + " 00000400 00000001 00000000 " + flags +
           " " + iface + "\n";
}

TEST(Reachability, DefaultRouteInRouteTables) {
    struct Case {
        const char* name;
        std::string v4, v6;
        bool reachable;
    };
    // Up and down differ only in the lowest flag bit (0003 against 0002). The reject route on eth0
    // has that bit set too, so being up is not enough. The garbage rows have as many columns as
    // real ones (8 up to the mask, 10 for IPv6), so counting columns can't rule them out.
    const Case cases[] = {
        {"ipv4 default route, up", kV4Header + V4("eth0", "00000000", "0003", "00000000"), "", true},
        {"ipv4 only a local network", kV4Header + V4("eth0", "000200C0", "0001", "00FFFFFF"), "", false},
        {"ipv4 default route, down", kV4Header + V4("eth0", "00000000", "0002", "00000000"), "", false},
        {"ipv4 default route on the loopback", kV4Header + V4("lo", "00000000", "0003", "00000000"), "",
         false},
        {"ipv6 default route, up", kV4Header, V6(kV6Zero, "00", "00000003", "eth0"), true},
        {"ipv6 reject default on the loopback", kV4Header, V6(kV6Zero, "00", "00200200", "lo"), false},
        {"ipv6 reject default elsewhere", kV4Header, V6(kV6Zero, "00", "00000201", "eth0"), false},
        {"ipv6 link-local only", kV4Header, V6("fe800000000000000000000000000000", "40", "00000001", "eth0"),
         false},
        {"no tables", "", "", false},
        {"garbage", "not\ta\troute\ttable\tat\tall\tzz\tyy\n", "zz zz zz zz zz zz zz zz zz zz\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vk::Network::HasDefaultRoute(c.v4, c.v6), c.reachable) << c.name;
    }
}

class ReachabilityOverride : public ::testing::Test {
protected:
    // Runs even after a failed assertion, so neither setting leaks into later tests.
    void TearDown() override {
        vk::AppOptions::Get().offline = false;
        vk::Network::SetReachableOverride(std::nullopt);
    }
};

TEST_F(ReachabilityOverride, OfflineWinsOverEverything) {
    vk::Network::SetReachableOverride(true);
    EXPECT_TRUE(vk::Network::IsReachable());
    vk::AppOptions::Get().offline = true;
    EXPECT_FALSE(vk::Network::IsReachable());
    vk::AppOptions::Get().offline = false;
    vk::Network::SetReachableOverride(false);
    EXPECT_FALSE(vk::Network::IsReachable());
}

}  // namespace
