/*
 * Saves records under a key in a temporary data folder and reads them back as a typed object. The
 * tests cover a full round trip, inputs that must read as nothing, and keys that try to name a
 * path outside the folder. The fixture points the data folder at its own directory before a test
 * body runs, so a test sees no files but its own.
 */
#include "core/file_helper.hpp"

#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace {

struct Inner {
    int a = 1;
    VK_RECORD(Inner, a)
};

struct Saved {
    int id = 0;
    std::string name = "none";
    std::vector<Inner> items;
    VK_RECORD(Saved, id, name, items)
};

// Shares the id field with Saved, so the refusal below shows that one matching field is not enough
// to read a file as another type.
struct Other {
    int id = 0;
    VK_RECORD(Other, id)
};

class FileHelperTest : public ::testing::Test {
protected:
    // Members are built before the constructor body runs, so dir already has its path here.
    FileHelperTest() { vk::SetDataDir(dir.path()); }
    vktest::TempDir dir;
    vktest::LogCapture log;
};

TEST_F(FileHelperTest, RoundTripsARecord) {
    Saved s;
    s.id = 9;
    s.name = "Für Elise";
    s.items = {Inner{3}, Inner{4}};
    ASSERT_TRUE(FileHelper::SaveObjectToLocal(s, "SONGLOCAL_KEY"));
    auto back = FileHelper::LoadObjectFromLocal<Saved>("SONGLOCAL_KEY");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, 9);
    EXPECT_EQ(back->name, "Für Elise");
    ASSERT_EQ(back->items.size(), 2u);
    EXPECT_EQ(back->items[1].a, 4);
}

TEST_F(FileHelperTest, MissingWrongTypeAndGarbageReadAsNothing) {
    EXPECT_FALSE(FileHelper::LoadObjectFromLocal<Saved>("absent"));
    EXPECT_EQ(log.Count("absent can not be found: "), 1);

    FileHelper::SaveObjectToLocal(Other{}, "other");
    EXPECT_FALSE(FileHelper::LoadObjectFromLocal<Saved>("other"));

    // Written past the helper, so that the file exists but holds no saved record. This takes
    // another path than the absent file, with its own log message.
    vk::WriteFileAtomic(dir.path() / "junk", std::string("\x01\x02garbage"));
    EXPECT_FALSE(FileHelper::LoadObjectFromLocal<Saved>("junk"));
    EXPECT_TRUE(log.Contains("junk can not be read: "));
}

TEST_F(FileHelperTest, NamesFromOutsideStayInsideTheDataFolder) {
    Saved s;
    ASSERT_TRUE(FileHelper::SaveObjectToLocal(s, "../escape"));
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape"));
    // The slash is dropped and the dots stay, so "../escape" becomes the plain file name
    // "..escape". The bare ".." is refused below.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "..escape"));
    EXPECT_FALSE(FileHelper::SaveObjectToLocal(s, ".."));
}

}  // namespace
