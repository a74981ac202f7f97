/*
 * Checks that records survive being saved to an object file and loaded again, and that anything
 * else loads as nothing. A file carries the record type name followed by the encoded fields, and
 * loading compares the name before the fields are used. Some tests go through files, others call
 * the encoder and decoder directly on bytes to cut, extend or corrupt them. The last test puts the
 * same demand on JSON text that nests too deeply.
 */
#include "platform/data/object_file.hpp"

#include <random>

#include "support/test_support.hpp"

namespace {

struct Result {
    int stars = 0;
    float score = 0;
    VK_RECORD(Result, stars, score)
};

// The same record as two builds know it: the later one added fields.
struct ProfileV1 {
    std::string name = "guest";
    int diamonds = 0;
    std::vector<Result> results;
    // The name given here, not the C++ name, identifies the record in the file. ProfileV2 gives
    // the same one, so each can load what the other saved.
    VK_RECORD(UserDataModel, name, diamonds, results)
};
struct ProfileV2 {
    std::string name = "guest";
    int diamonds = 0;
    int freeRevives = 3;  // added later
    std::vector<Result> results;
    // The default has an entry, so a test can tell a map left alone from one replaced by an empty
    // map.
    std::map<std::string, int> counters{{"plays", 0}};
    VK_RECORD(UserDataModel, name, diamonds, freeRevives, results, counters)
};
struct Linked {
    std::optional<std::string> facebook_id;
    std::optional<std::vector<int>> favorite;
    std::optional<std::vector<int>> owned;
    long long exp = 0;
    VK_RECORD(Linked, facebook_id, favorite, owned, exp)
};
struct Catalogue {
    std::vector<std::string> songs;
    VK_RECORD(Catalogue, songs)
};

class ObjectFileTest : public ::testing::Test {
protected:
    std::filesystem::path Path(const char* name) const { return tmp_.path() / name; }
    // The name holds a two-byte UTF-8 character, and both scores are exact in binary, so they can
    // be compared without a tolerance.
    ProfileV1 Sample() const {
        ProfileV1 p;
        p.name = "P\xc3\xa9ter";
        p.diamonds = 42;
        p.results = {{3, 0.75f}, {1, 12.5f}};
        return p;
    }
    vktest::TempDir tmp_;
};

TEST_F(ObjectFileTest, RoundTripsARecord) {
    ProfileV1 p = Sample();
    ASSERT_TRUE(vk::SaveObjectFile(Path("USERDATA_PROFILE"), p));
    auto back = vk::LoadObjectFile<ProfileV1>(Path("USERDATA_PROFILE"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, p.name);
    EXPECT_EQ(back->diamonds, 42);
    ASSERT_EQ(back->results.size(), 2u);
    EXPECT_EQ(back->results[1].stars, 1);
    EXPECT_EQ(back->results[0].score, 0.75f);
}

TEST_F(ObjectFileTest, LaterBuildReadsEarlierFileAndBack) {
    ASSERT_TRUE(vk::SaveObjectFile(Path("p"), Sample()));
    auto v2 = vk::LoadObjectFile<ProfileV2>(Path("p"));
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->diamonds, 42);
    EXPECT_EQ(v2->freeRevives, 3);  // absent in the file: the default
    EXPECT_EQ(v2->counters.at("plays"), 0);
    EXPECT_EQ(v2->results.size(), 2u);

    // Now the other direction: the file is rewritten with the two fields that ProfileV1 does not
    // know.
    v2->freeRevives = 9;
    ASSERT_TRUE(vk::SaveObjectFile(Path("p"), *v2));
    auto v1 = vk::LoadObjectFile<ProfileV1>(Path("p"));  // the extra fields are ignored
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->name, "P\xc3\xa9ter");
}

TEST_F(ObjectFileTest, NullsAndWideNumbersSurvive) {
    Linked l;
    // An empty list that is present, next to favorite, which stays null; the two must not be
    // merged on the way through the file.
    l.owned.emplace();
    // The value is 2^53 + 1; as a double it would come back as 9007199254740992.
    l.exp = 9007199254740993;  // above 2^53: would be lost through a double
    ASSERT_TRUE(vk::SaveObjectFile(Path("l"), l));
    auto back = vk::LoadObjectFile<Linked>(Path("l"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->facebook_id, std::nullopt);
    EXPECT_EQ(back->favorite, std::nullopt);
    EXPECT_EQ(back->owned, std::vector<int>{});
    EXPECT_EQ(back->exp, 9007199254740993);
}

TEST_F(ObjectFileTest, AnotherTypeOrMissingFileReadsAsNothing) {
    ASSERT_TRUE(vk::SaveObjectFile(Path("cat"), Catalogue{{"a", "b"}}));
    std::string error;
    EXPECT_FALSE(vk::LoadObjectFile<ProfileV1>(Path("cat"), &error));
    // The message names the type found and the type wanted, both by their record names.
    EXPECT_EQ(error, "the file holds a Catalogue, not a UserDataModel");
    EXPECT_FALSE(vk::LoadObjectFile<ProfileV1>(Path("none"), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ObjectFileTest, EveryTruncationReadsAsNothing) {
    vk::Bytes full = vk::EncodeObject(ProfileV1::kRecordType, vk::ToJson(Sample()));
    // Stops one short of the full length, since the complete data is valid, as the last line of
    // the test confirms.
    for (std::size_t n = 0; n < full.size(); ++n) {
        vk::Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
        EXPECT_FALSE(vk::DecodeObject(cut, ProfileV1::kRecordType)) << n << " of " << full.size();
    }
    vk::Bytes longer = full;
    longer.push_back(0);  // trailing bytes after the record mean a damaged file
    EXPECT_FALSE(vk::DecodeObject(longer, ProfileV1::kRecordType));
    EXPECT_TRUE(vk::DecodeObject(full, ProfileV1::kRecordType));
}

TEST_F(ObjectFileTest, GarbageReadsAsNothing) {
    vk::Bytes header = vk::EncodeObject(ProfileV1::kRecordType, vk::OrderedJson::object());
    // An empty map encodes to a single byte, so removing one byte leaves precisely the header.
    // Bodies added to it get past the type check and reach the decoder of the fields.
    header.pop_back();  // keep the header, drop the empty map
    auto withBody = [&](vk::Bytes body) {
        vk::Bytes b = header;
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    std::vector<std::pair<const char*, vk::Bytes>> cases = {
        {"empty", {}},
        {"text file", {'h', 'e', 'l', 'l', 'o', '\n', 'w', 'o', 'r', 'l', 'd'}},
        {"other layout", {'V', 'K', 'O', 'B', 9, 0, 0, 0xa0}},
        {"type longer than file", {'V', 'K', 'O', 'B', 1, 0xff, 0xff, 'U'}},
        {"not a map", withBody({0x83, 1, 2, 3})},
        {"huge claimed string", withBody({0xa1, 0x7b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
        // Deep nesting must stop early instead of running off the stack.
        {"deep arrays", withBody(vk::Bytes(200000, 0x81))},
        {"deep maps", [&] {
             // Three bytes open each level, so 100000 levels make a body of 300000 bytes that is
             // never closed off by a value.
             vk::Bytes b;
             for (int i = 0; i < 100000; ++i) b.insert(b.end(), {0xa1, 0x61, 'k'});
             return withBody(b);
         }()},
    };
    // A fixed seed gives the same bodies in every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        // Lengths run from 0 to 63 bytes.
        vk::Bytes b(rng() % 64);
        for (auto& x : b) x = static_cast<std::uint8_t>(rng());
        cases.emplace_back("random body", withBody(b));
    }
    for (auto& [why, bytes] : cases) {
        auto path = Path("garbage");
        ASSERT_TRUE(vk::WriteFileAtomic(path, bytes));
        // Loading goes through the file, so reading, header check, decoding and filling the record
        // are all covered. For the random bodies, coming back without a crash or an exception is
        // the whole test.
        auto got = vk::LoadObjectFile<ProfileV1>(path);
        // A random body may by chance be a valid small map; it must then read as a record.
        if (std::string_view(why) != "random body") {
            EXPECT_FALSE(got) << why;
        }
    }
}

TEST(JsonDepth, DeepTextFailsInsteadOfCrashing) {
    ProfileV1 p;
    EXPECT_FALSE(vk::ReadJson(std::string(1000000, '['), p));
    // These brackets are balanced, so depth alone is the reason to refuse 300 levels. As 200
    // levels are accepted, the limit lies somewhere between the two.
    EXPECT_FALSE(vk::ParseJsonValue(std::string(300, '[') + std::string(300, ']')));
    EXPECT_TRUE(vk::ParseJsonValue(std::string(200, '[') + std::string(200, ']')));
}

}  // namespace
