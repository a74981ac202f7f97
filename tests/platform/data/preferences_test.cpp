/*
 * Covers typed key and value storage backed by one file. Setters change the values in memory and
 * Save writes them out, so constructing a second object on the same path plays the part of a
 * restart. Keys hold one kind of value at a time, and a getter of another kind returns its
 * fallback.
 */
#include "platform/data/preferences.hpp"

#include "platform/data/files.hpp"
#include "support/test_support.hpp"

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return tmp_.path() / vk::Preferences::kFileName; }
    vktest::TempDir tmp_;
    vktest::LogCapture log_;
};

TEST_F(PreferencesTest, RoundTripAcrossARestart) {
    {
        vk::Preferences p(File());
        p.SetInt("song_start_count", 3);
        // The smallest int, written as a subtraction because 2147483648 does not fit in an int and
        // so cannot simply be negated.
        p.SetInt("neg", -2147483647 - 1);
        // 0.1f has no exact binary form, so the strict comparison after loading shows that enough
        // digits are stored.
        p.SetFloat("volume", 0.1f);
        p.SetFloat("big", 3.4e38f);
        p.SetString("LASTSONGPLAYED", "{\"id\": 12, \"songName\": \"F\xc3\xbcr Elise\"}\n\ttab");
        p.SetString("empty", "");
        p.SetInt("gone", 1);
        p.DeleteKey("gone");
        ASSERT_TRUE(p.Save());
        p.SetInt("unsaved", 1);  // never saved: lost with the run
    }
    // Nothing but the file links this object to the first one, whose destruction did not write the
    // unsaved key.
    vk::Preferences p(File());
    EXPECT_EQ(p.GetInt("song_start_count"), 3);
    EXPECT_EQ(p.GetInt("neg"), -2147483647 - 1);
    EXPECT_EQ(p.GetFloat("volume"), 0.1f);
    EXPECT_EQ(p.GetFloat("big"), 3.4e38f);
    EXPECT_EQ(p.GetString("LASTSONGPLAYED"), "{\"id\": 12, \"songName\": \"F\xc3\xbcr Elise\"}\n\ttab");
    EXPECT_TRUE(p.HasKey("empty"));
    EXPECT_FALSE(p.HasKey("gone"));
    EXPECT_FALSE(p.HasKey("unsaved"));
}

TEST_F(PreferencesTest, OneKindPerKeyAndFallbacks) {
    vk::Preferences p(File());
    EXPECT_EQ(p.GetInt("KeyRate", -1), -1);
    EXPECT_EQ(p.GetString("missing", "dflt"), "dflt");
    p.SetInt("k", 5);
    EXPECT_EQ(p.GetFloat("k", 9.5f), 9.5f);  // an int is not read as a float
    EXPECT_EQ(p.GetString("k", "x"), "x");
    p.SetString("k", "text");  // replaces the int
    EXPECT_EQ(p.GetInt("k", 7), 7);
    EXPECT_EQ(p.GetString("k"), "text");
    // The changed kind must hold in the file too: if the old int had been written as well, it
    // could reappear here.
    ASSERT_TRUE(p.Save());
    vk::Preferences again(File());
    EXPECT_EQ(again.GetInt("k", 7), 7);
    EXPECT_EQ(again.GetString("k"), "text");
    again.DeleteAll();
    EXPECT_FALSE(again.HasKey("k"));
}

TEST_F(PreferencesTest, DamagedFileStartsEmptyAndIsReplacedOnSave) {
    // The text stops before its closing braces. The value 1 that can be seen in it is not rescued;
    // the store starts without "a".
    ASSERT_TRUE(vk::WriteFileAtomic(File(), std::string_view("{\"ints\": {\"a\": 1")));
    vk::Preferences p(File());
    EXPECT_FALSE(p.HasKey("a"));
    EXPECT_TRUE(log_.Contains("WARN Preferences file is damaged"));
    p.SetInt("a", 2);
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(vk::Preferences(File()).GetInt("a"), 2);
}

TEST_F(PreferencesTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    // The parent of this path is a plain file, so the folder cannot be made. Construction still
    // works, and the failure appears at Save.
    std::filesystem::path blocked = tmp_.path() / "file" / vk::Preferences::kFileName;
    ASSERT_TRUE(vk::WriteFileAtomic(tmp_.path() / "file", std::string_view("not a folder")));
    vk::Preferences p(blocked);
    p.SetInt("a", 1);
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(log_.Contains("ERROR Cannot save preferences: "));
    EXPECT_EQ(vk::ReadFileText(tmp_.path() / "file"), "not a folder");
}

TEST_F(PreferencesTest, InstanceFollowsTheDataFolder) {
    vk::SetDataDir(tmp_.path() / "one");
    vk::Preferences::Instance().SetInt("x", 1);
    ASSERT_TRUE(vk::Preferences::Instance().Save());
    vk::SetDataDir(tmp_.path() / "two");
    // The shared instance must drop the values of the previous folder, or they would be written
    // into the new one.
    EXPECT_FALSE(vk::Preferences::Instance().HasKey("x"));
    vk::SetDataDir(tmp_.path() / "one");
    EXPECT_EQ(vk::Preferences::Instance().GetInt("x"), 1);
    EXPECT_TRUE(std::filesystem::exists(tmp_.path() / "one" / vk::Preferences::kFileName));
}

}  // namespace
