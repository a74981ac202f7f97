/*
 * Tests the command line parser: a table of argument lists that must be accepted or refused, then
 * one long list whose values are checked field by field. A refusal gives no options and a filled
 * error text.
 */
#include <gtest/gtest.h>

#include "platform/engine/options.hpp"

namespace {

struct FlagCase {
    std::vector<std::string> args;
    bool ok;
};

class OptionsTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(OptionsTest, ParsesOrRefuses) {
    std::string error;
    auto o = vk::AppOptions::Parse(GetParam().args, error);
    // The error text is printed if the result is not the expected one, so a failing row explains
    // itself.
    EXPECT_EQ(o.has_value(), GetParam().ok) << error;
    if (!GetParam().ok) {
        EXPECT_FALSE(error.empty());
    }
}

// An empty list is valid. Refused are unknown flags, flags without their value, and values that
// don't parse to the end, such as 12a. So are well-formed values out of range: a step of 0, -1
// frames or a size of 10x10.
INSTANTIATE_TEST_SUITE_P(
    Flags, OptionsTest,
    ::testing::Values(FlagCase{{}, true}, FlagCase{{"--headless", "--offline", "--autoplay"}, true},
                      FlagCase{{"--fixed-step", "0.0166667", "--frames", "120"}, true},
                      FlagCase{{"--size", "720x1280"}, true}, FlagCase{{"--data-dir", "/tmp/x"}, true},
                      FlagCase{{"--bogus"}, false}, FlagCase{{"--frames"}, false},
                      FlagCase{{"--frames", "-1"}, false}, FlagCase{{"--frames", "12a"}, false},
                      FlagCase{{"--fixed-step", "0"}, false}, FlagCase{{"--fixed-step", "abc"}, false},
                      FlagCase{{"--size", "540"}, false}, FlagCase{{"--size", "10x10"}, false},
                      FlagCase{{"--data-dir", ""}, false}, FlagCase{{"--notification", "3"}, true},
                      FlagCase{{"--notification"}, false}, FlagCase{{"--notification", "0"}, false},
                      FlagCase{{"--notification", "x1"}, false}));

TEST(Options, ValuesLand) {
    std::string error;
    auto o = vk::AppOptions::Parse({"--fixed-step", "0.5", "--frames", "3", "--size", "600x1000", "--screenshot",
                                    "s.png", "--log", "l.txt", "--autoplay", "--notification", "12"},
                                   error);
    ASSERT_TRUE(o);
    EXPECT_DOUBLE_EQ(o->fixedStep, 0.5);
    EXPECT_EQ(o->frames, 3);
    // One argument fills two fields: 600x1000 splits into width 600 and height 1000.
    EXPECT_EQ(o->width, 600);
    EXPECT_EQ(o->height, 1000);
    EXPECT_EQ(o->screenshot, "s.png");
    EXPECT_EQ(o->logFile, "l.txt");
    EXPECT_TRUE(o->autoplay);
    // Flags that were not given keep their default.
    EXPECT_FALSE(o->headless);
    // The notification number is checked when parsed but kept as text.
    EXPECT_EQ(o->notification, "12");
}

}  // namespace
