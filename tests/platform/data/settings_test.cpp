/*
 * Checks how vk::Settings reads one key from settings.json and from an environment variable, as a
 * flag and as a number. The fixture points the data directory at a temporary one and captures the
 * log. Each row of the table rewrites the file, sets or clears the variable and empties the log
 * before both reads.
 */
#include "platform/data/settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/data/files.hpp"
#include "support/test_support.hpp"

namespace {

class SettingsTest : public ::testing::Test {
  protected:
    SettingsTest() { vk::SetDataDir(dir.path()); }
    ~SettingsTest() override { unsetenv("VK_TEST_SETTING"); }
    void File(const std::string& json) { ASSERT_TRUE(vk::WriteFileAtomic(vk::DataPath("settings.json"), json)); }
    vktest::TempDir dir;
    vktest::LogCapture log;
};

// A deployer may write a flag or a number as JSON rather than as a text.
TEST_F(SettingsTest, FlagsAndNumbersFromTheFileOrTheEnvironment) {
    struct Case {
        const char* file;
        const char* env;  // null: unset
        bool flag;
        float number;
        bool warned;
    };
    // Both reads share one log, so warned is true if either refuses the value: 0.25 is a number
    // but no flag, while "1" is both. In the row with "off" the variable beats the file's true.
    const Case cases[] = {
        {R"({})", nullptr, false, 1.0f, false},
        {R"({"s": true})", nullptr, true, 1.0f, true},  // a flag is no number
        {R"({"s": "on"})", nullptr, true, 1.0f, true},
        {R"({"s": 0.25})", nullptr, false, 0.25f, true},
        {R"({"s": "0.5"})", nullptr, false, 0.5f, true},
        {R"({"s": "1"})", nullptr, true, 1.0f, false},
        {R"({"s": true})", "off", false, 1.0f, true},
        {R"({"s": "lots"})", nullptr, false, 1.0f, true},
        {R"({"s": 7})", nullptr, false, 1.0f, true},  // out of range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " env " + (c.env ? c.env : "-"));
        File(c.file);
        if (c.env)
            setenv("VK_TEST_SETTING", c.env, 1);
        else
            unsetenv("VK_TEST_SETTING");
        log.Clear();
        EXPECT_EQ(vk::Settings::GetBool("s", "VK_TEST_SETTING", false), c.flag);
        // The allowed range is 0 to 2, so 7 gives the default 1.0.
        EXPECT_FLOAT_EQ(vk::Settings::GetFloat("s", "VK_TEST_SETTING", 1.0f, 0, 2), c.number);
        EXPECT_EQ(log.Contains("Setting s is not"), c.warned);
    }
}

}  // namespace
