/*
 * Checks how names are turned into files below the asset folder and how built-in assets are looked
 * up. The fixture fills a temporary asset folder, makes it the current one and puts the former one
 * back afterwards. Look-ups then resolve names with or without an extension, refuse malformed
 * paths, and follow files as they come and go.
 */
#include "platform/data/resources.hpp"

#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The asset folder is shared by the whole process, so it is remembered here and restored
        // in TearDown.
        old_ = vk::AssetDir();
        // One level below the temporary folder, so the file a test places at "../outside.txt" is
        // outside the assets but still cleaned up with the rest.
        root_ = tmp_.path() / "assets";
        Put("Songs/list.txt", "a\tb\n");
        Put("Piano/60.mp3", "ID3");
        Put("Piano/60.wav", "RIFF");  // later by name: the .mp3 wins
        // The length is given because the data starts with a zero byte; built from the literal
        // alone, the string would be empty.
        Put("bin.dat", std::string("\0\1\2", 3));
        vk::SetAssetDir(root_);
    }
    void TearDown() override { vk::SetAssetDir(old_); }
    void Put(const std::string& rel, const std::string& content) {
        ASSERT_TRUE(vk::WriteFileAtomic(root_ / rel, std::string_view(content)));
    }
    vktest::TempDir tmp_;
    fs::path root_, old_;
    vktest::LogCapture log_;
};

TEST_F(ResourcesTest, RefusesPathsOutsideTheFolderWithAnErrorLine) {
    // The file really exists, so a failed load comes from the path check and not from a missing
    // file.
    Put("../outside.txt", "secret");
    const char* bad[] = {"../outside.txt", "Songs/../../outside.txt", "/etc/passwd", "Songs\\list.txt",
                         "",  "Songs//list.txt", "./Songs/list.txt", "Songs/", "Songs/.."};
    for (const char* p : bad) {
        // Cleared for each path, since the count below expects exactly one line from the two calls
        // together.
        log_.Clear();
        EXPECT_FALSE(vk::IsValidResourcePath(p)) << p;
        EXPECT_FALSE(vk::LoadResourceText(p)) << p;
        EXPECT_EQ(log_.Count("ERROR Refused resource path: " + std::string(p)), 1) << p;
    }
}

TEST_F(ResourcesTest, ReadsTextAndBytesByExactPathOrWithoutExtension) {
    EXPECT_EQ(vk::LoadResourceText("Songs/list.txt"), "a\tb\n");
    EXPECT_EQ(vk::LoadResourceBytes("bin.dat"), (vk::Bytes{0, 1, 2}));
    EXPECT_EQ(vk::ResolveResource("Piano/60"), root_ / "Piano/60.mp3");
    EXPECT_EQ(vk::LoadResourceText("Songs/list"), "a\tb\n");
    EXPECT_TRUE(vk::ResourceExists("Piano/60.wav"));
    EXPECT_FALSE(vk::ResourceExists("Piano/61"));
    EXPECT_FALSE(vk::ResourceExists("Piano"));  // a folder is no resource
}

// Names without extension are found from a kept listing of the folder; files
// added or removed since, even at once after a look-up, are seen.
TEST_F(ResourcesTest, NamesWithoutExtensionFollowTheFolder) {
    EXPECT_EQ(vk::ResolveResource("Piano/60"), root_ / "Piano/60.mp3");
    EXPECT_FALSE(vk::ResolveResource("Piano/61"));
    // Comes right after a look-up that failed, so a remembered miss must not hide the new file.
    Put("Piano/61.wav", "RIFF");
    EXPECT_EQ(vk::ResolveResource("Piano/61"), root_ / "Piano/61.wav");
    // With the .mp3 gone, the same name falls through to the .wav.
    fs::remove(root_ / "Piano/60.mp3");
    EXPECT_EQ(vk::ResolveResource("Piano/60"), root_ / "Piano/60.wav");
    fs::remove(root_ / "Piano/60.wav");
    EXPECT_FALSE(vk::ResolveResource("Piano/60"));
    EXPECT_EQ(vk::ResolveResource("Piano/61"), root_ / "Piano/61.wav");
}

TEST_F(ResourcesTest, MissingResourceIsLoggedOnLoad) {
    EXPECT_FALSE(vk::LoadResourceBytes("Piano/99"));
    EXPECT_TRUE(log_.Contains("ERROR Resource not found: Piano/99"));
}

TEST_F(ResourcesTest, BuiltinAssetsByNameFromBytesOrResource) {
    vk::BuiltinAssets::Register("song_a.mid", vk::Bytes{'M', 'T'});
    vk::BuiltinAssets::Register("list.txt", vk::ResourceRef{"Songs/list.txt"});
    // Registering a reference to a missing resource is accepted; the failure comes when the asset
    // is fetched.
    vk::BuiltinAssets::Register("gone", vk::ResourceRef{"Songs/none.txt"});
    EXPECT_EQ(vk::BuiltinAssets::Get("song_a.mid"), (vk::Bytes{'M', 'T'}));
    auto list = vk::BuiltinAssets::Get("list.txt");
    ASSERT_TRUE(list);
    EXPECT_EQ(std::string(list->begin(), list->end()), "a\tb\n");
    EXPECT_FALSE(vk::BuiltinAssets::Get("gone"));
    EXPECT_FALSE(vk::BuiltinAssets::Get("SONG_A.MID"));  // names match exactly
    // Registering a name again replaces its content.
    vk::BuiltinAssets::Register("song_a.mid", vk::Bytes{'X'});
    EXPECT_EQ(vk::BuiltinAssets::Get("song_a.mid"), (vk::Bytes{'X'}));
    vk::BuiltinAssets::Unregister("song_a.mid");
    EXPECT_FALSE(vk::BuiltinAssets::Has("song_a.mid"));
    // The registry is shared beyond this test, so it is left empty.
    vk::BuiltinAssets::Clear();
    EXPECT_FALSE(vk::BuiltinAssets::Has("list.txt"));
}

}  // namespace
