/*
 * Feeds short tab-separated texts to XReader and compares the Row it fills with expected values. A
 * table of single-cell cases runs through one parameterised body that builds the text, loads it
 * and applies the case's own check. Separate tests cover how lines become records, the layout with
 * one name and value per line, and the helpers that return a variant or a range of pairs. Log
 * captures separate fallbacks that warn from those that stay silent.
 */
#include "core/x_reader.hpp"

#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace {

// The gap before 5 keeps value and position apart: the cell "5" must give Wild, although Wild is
// just the second member.
enum class Mood { Calm = 0, Wild = 5 };

// The defaults act as markers. An id of -1, a pos of 9, 9, 9 or ids of {42} shows that a cell left
// the member alone, where a zero or an empty list would show that it was overwritten.
struct Row {
    int id = -1;
    std::string songName = "def";
    float speed = 1.5f;
    bool on = false;
    vk::Vec3 pos{9, 9, 9};
    Mood mood = Mood::Calm;
    std::vector<int> ids{42};
    std::vector<std::string> location;

    // Passes each column name together with the member itself, so a visitor can write through it.
    // A member added to Row has no column until it is listed here.
    template <class V>
    void VisitFields(V&& v) {
        v("id", id);
        v("songName", songName);
        v("speed", speed);
        v("on", on);
        v("pos", pos);
        v("mood", mood);
        v("ids", ids);
        v("location", location);
    }
    static std::vector<XName> XAliases() { return {XName("title", "songName")}; }
};

}  // namespace

// The unnamed namespace is closed around this because a specialisation must be declared in a scope
// that encloses its primary template. It also has to come before the first load of a Row, which
// would otherwise instantiate the primary for Mood.
template <>
struct XEnumNames<Mood> {
    static std::vector<std::pair<std::string, Mood>> Members() { return {{"Calm", Mood::Calm}, {"Wild", Mood::Wild}}; }
};

namespace {

// The check receives the whole Row, so a case for the column title can look at songName.
struct CellCase {
    const char* column;
    const char* cell;
    const char* expectWarning;  // null: none
    std::function<void(const Row&)> check;
};

class CellConversion : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellConversion, ConvertsOrLeavesTheDefault) {
    vktest::LogCapture log;
    const CellCase& c = GetParam();
    // The cell " 7 " in the column id becomes "id\n 7 \n". An empty cell leaves a blank second
    // line, which still has to count as one record.
    std::string text = std::string(c.column) + "\n" + c.cell + "\n";
    auto rows = XReader::Load<Row>(text, '\t');
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    c.check((*rows)[0]);
    // Without an expected warning the log must be empty, so a stray message fails the case too.
    if (c.expectWarning)
        EXPECT_TRUE(log.Contains(c.expectWarning));
    else
        EXPECT_TRUE(log.Lines().empty());
}

// An int may have spaces around it but must parse to its end and fit: 12a and 99999999999 warn and
// keep -1. A vector with too few parts keeps its default, while a bad part among three becomes 0.
// An int list drops bad items, so 1,a,3 gives {1, 3}; a text list drops empty items but keeps the
// space in " piano". An empty cell clears a text yet leaves an int list as it was.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CellConversion,
    ::testing::Values(
        CellCase{"id", " 7 ", nullptr, [](const Row& r) { EXPECT_EQ(r.id, 7); }},
        CellCase{"id", "-12", nullptr, [](const Row& r) { EXPECT_EQ(r.id, -12); }},
        CellCase{"id", "12a", "Parse int fail: val 12a", [](const Row& r) { EXPECT_EQ(r.id, -1); }},
        CellCase{"id", "99999999999", "Parse int fail: val 99999999999", [](const Row& r) { EXPECT_EQ(r.id, -1); }},
        CellCase{"songName", "", nullptr, [](const Row& r) { EXPECT_EQ(r.songName, ""); }},
        CellCase{"title", "x", nullptr, [](const Row& r) { EXPECT_EQ(r.songName, "x"); }},
        CellCase{"speed", "2.25", nullptr, [](const Row& r) { EXPECT_FLOAT_EQ(r.speed, 2.25f); }},
        CellCase{"speed", "-1e2", nullptr, [](const Row& r) { EXPECT_FLOAT_EQ(r.speed, -100.f); }},
        CellCase{"speed", "1,5", nullptr, [](const Row& r) { EXPECT_FLOAT_EQ(r.speed, 1.5f); }},
        CellCase{"on", "1", nullptr, [](const Row& r) { EXPECT_TRUE(r.on); }},
        CellCase{"on", "true", nullptr, [](const Row& r) { EXPECT_FALSE(r.on); }},
        CellCase{"pos", "1,2", nullptr, [](const Row& r) { EXPECT_EQ(r.pos, (vk::Vec3{9, 9, 9})); }},
        CellCase{"pos", "1,x,3", nullptr, [](const Row& r) { EXPECT_EQ(r.pos, (vk::Vec3{1, 0, 3})); }},
        CellCase{"mood", "Wild", nullptr, [](const Row& r) { EXPECT_EQ(r.mood, Mood::Wild); }},
        CellCase{"mood", "5", nullptr, [](const Row& r) { EXPECT_EQ(r.mood, Mood::Wild); }},
        CellCase{"mood", "wild", nullptr, [](const Row& r) { EXPECT_EQ(r.mood, Mood::Calm); }},
        CellCase{"ids", "1,a,3", nullptr, [](const Row& r) { EXPECT_EQ(r.ids, (std::vector<int>{1, 3})); }},
        CellCase{"ids", "", nullptr, [](const Row& r) { EXPECT_EQ(r.ids, (std::vector<int>{42})); }},
        CellCase{"location", "hot,,mp3", nullptr,
                 [](const Row& r) { EXPECT_EQ(r.location, (std::vector<std::string>{"hot", "mp3"})); }},
        CellCase{"location", "hot, piano", nullptr,
                 [](const Row& r) { EXPECT_EQ(r.location, (std::vector<std::string>{"hot", " piano"})); }}));

TEST(XReaderLoad, StructureRules) {
    vktest::LogCapture log;
    // Empty or null text gives no result at all, whereas a header without data gives a list with
    // no rows.
    EXPECT_FALSE(XReader::Load<Row>("", '\t'));
    EXPECT_FALSE(XReader::Load<Row>(nullptr, '\t'));
    auto headerOnly = XReader::Load<Row>("id\tsongName", '\t');
    ASSERT_TRUE(headerOnly);
    EXPECT_TRUE(headerOnly->empty());

    // An empty header cell is not a column.
    auto gap = XReader::Load<Row>("id\t\tsongName\n7\tx", '\t');
    // Cells are matched by position, so x in the third cell must reach songName past the unnamed
    // second one.
    ASSERT_EQ(gap->size(), 1u);
    EXPECT_EQ((*gap)[0].id, 7);
    EXPECT_EQ((*gap)[0].songName, "x");

    // Surplus cells warn once each; short rows keep defaults; CRLF reads like LF.
    auto rows = XReader::Load<Row>("id\tsongName\r\n1\ta\textra\tmore\r\n2\r\n\r\n3\tc\r\n", '\t');
    ASSERT_EQ(rows->size(), 4u);  // the blank line is a record too
    // Both warnings come from the first record, whose cells extra and more lie past the two
    // columns.
    EXPECT_EQ(log.Count("Songthing wrong, value out of attribute range"), 2);
    EXPECT_EQ((*rows)[0].songName, "a");
    EXPECT_EQ((*rows)[1].id, 2);
    // The record "2" ends before its second column, so songName is not written; an empty cell
    // there would have cleared it.
    EXPECT_EQ((*rows)[1].songName, "def");
}

TEST(XReaderLoad, BlankLineInsideDataIsARecordOfDefaultsAndFinalNewlineAddsNone) {
    auto rows = XReader::Load<Row>("songName\tid\na\t1\n\nb\t2\n", '\t');
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[1].songName, "");  // the first column is text: set to empty
    // id is the second column here, and a blank line supplies no cell for it.
    EXPECT_EQ((*rows)[1].id, -1);
    EXPECT_EQ((*rows)[2].songName, "b");
}

TEST(XReaderVertical, KeyValueLinesAndTheUnterminatedLastLine) {
    EXPECT_FALSE(XReader::LoadVerticalData<Row>("", '\t'));
    auto r = XReader::LoadVerticalData<Row>("id\t3\nsongName\ta\tb\ntitle\tz\nspeed\t4.5", '\t');
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, 3);
    EXPECT_EQ(r->songName, "z");  // later delimiters dropped, then the alias line wins
    // No newline ends the speed line, so it is not applied; the same line with a newline gives 4.5
    // below.
    EXPECT_FLOAT_EQ(r->speed, 1.5f);
    auto r2 = XReader::LoadVerticalData<Row>("speed\t4.5\n", '\t');
    EXPECT_FLOAT_EQ(r2->speed, 4.5f);
}

TEST(XReaderValues, GetValueAndHorizontalData) {
    vktest::LogCapture log;
    std::string s = "abc";
    // std::get throws when the variant holds another type, so each of these lines checks the type
    // as well as the value.
    EXPECT_EQ(std::get<std::string>(XReader::GetValue(XKind::Text, &s)), "abc");
    std::string empty;
    // Empty text gives a bool, not an int of 0; text that fails to parse gives a zero of the
    // requested type.
    EXPECT_EQ(std::get<bool>(XReader::GetValue(XKind::Int, &empty)), false);
    std::string bad = "x1";
    EXPECT_EQ(std::get<int>(XReader::GetValue(XKind::Int, &bad)), 0);
    EXPECT_EQ(std::get<float>(XReader::GetValue(XKind::Float, &bad)), 0.f);
    EXPECT_TRUE(log.Contains("Parse float fail: val x1"));
    EXPECT_EQ(XReader::ParseVector3("1.5,2,3"), (vk::Vec3{1.5f, 2, 3}));

    // All cells after the key form one value without outer spaces: " 1 " and "2" end up as "1 2".
    auto pairs = XReader::GetHorizontalData(" a \t 1 \t2\n\nb\tz", '\t');
    std::vector<std::pair<std::string, std::string>> got(pairs.begin(), pairs.end());
    std::vector<std::pair<std::string, std::string>> want{{"a", "1 2"}, {"", ""}, {"b", "z"}};
    EXPECT_EQ(got, want);
    // Each walk starts over.
    std::vector<std::pair<std::string, std::string>> again(pairs.begin(), pairs.end());
    EXPECT_EQ(again, want);
}

}  // namespace
