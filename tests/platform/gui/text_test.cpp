/*
 * Checks a label's text handling: markup split into styled runs, measured widths, lines wrapped to
 * a width, and the preferred sizes that layout reads. Tests build labels through the fixture's
 * Make, set their public fields and read the result back at once, so a label must answer for its
 * present fields and not for an earlier state. Expected sizes mostly come from a second route to
 * the same answer: the widest line of an unwrapped layout, SDL_ttf's own measurement, or a new
 * label given the same fields.
 */
#include "platform/gui/text.hpp"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gui_test_util.hpp"
#include "platform/gui/layout.hpp"

namespace {

using guitest::GuiTest;

class TextTest : public GuiTest {
  protected:
    // The width matters beyond drawing: preferredHeight wraps against the label's rectangle, so a
    // test that compares it with Layout(w) must pass the same w here.
    vk::Text* Make(const std::string& s, float width = 400, int size = 40) {
        auto* t = With<vk::Text>(Rect("label", nullptr, {.size = {width, 100}}));
        t->text = s;
        t->fontSize = size;
        return t;
    }
};

TEST_F(TextTest, MarkupSwitchesStyleUnlessTheLabelTurnsItOff) {
    ASSERT_TRUE(vk::Text::FontsAvailable());
    struct Case {
        const char* text;
        bool rich;
        // Expected runs in order, as {text, bold, italic}. Neighbours of equal style are not
        // merged: the stray close tag vanishes but still splits its text into two plain runs.
        std::vector<vk::Text::Run> runs;
    } cases[] = {
        {"<b>Night</b> - <i>Band</i>",
         true,
         {{"Night", true, false}, {" - ", false, false}, {"Band", false, true}}},
        {"<b><i>both</i></b>", true, {{"both", true, true}}},
        {"a </b> stray close", true, {{"a ", false, false}, {" stray close", false, false}}},
        {"<u>unknown</u>", true, {{"<u>unknown</u>", false, false}}},
        {"<b>Night</b>", false, {{"<b>Night</b>", false, false}}},  // another player's name: shown as typed
    };
    for (auto& c : cases) {
        auto* t = Make(c.text);
        t->supportRichText = c.rich;
        auto runs = t->Parse();
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // same i.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text;
            EXPECT_EQ(runs[i].bold, c.runs[i].bold) << c.text;
            EXPECT_EQ(runs[i].italic, c.runs[i].italic) << c.text;
        }
    }
}

TEST_F(TextTest, PreferredWidthMeasuresTheStyledLine) {
    auto* plain = Make("Nocturne");
    auto* bold = Make("<b>Nocturne</b>");
    auto* literal = Make("<b>Nocturne</b>");
    literal->supportRichText = false;
    auto* bigger = Make("Nocturne", 400, 80);
    EXPECT_GT(plain->preferredWidth(), 100);
    EXPECT_GT(bold->preferredWidth(), plain->preferredWidth());
    // With markup off the seven characters of the two tags are measured as text, which outweighs
    // the gain from bold.
    EXPECT_GT(literal->preferredWidth(), bold->preferredWidth());
    // Four pixels of slack, since widths are rounded up to whole pixels at each size: 170.2
    // becomes 171 and doubles to 342, while twice the raw width, 340.4, becomes 341.
    EXPECT_NEAR(bigger->preferredWidth(), 2 * plain->preferredWidth(), 4);
    EXPECT_EQ(Make("")->preferredWidth(), 0);
    // An empty label takes no height at all, not the height of one blank line.
    EXPECT_EQ(Make("")->preferredHeight(), 0);
}

// The width is the widest line of the unwrapped layout, whatever the markup and spacing.
TEST_F(TextTest, PreferredWidthIsTheWidestUnwrappedLine) {
    struct Case {
        const char* text;
        bool rich;
        vk::FontStyle style;
    } cases[] = {
        {"A rather long song name number 12", true, vk::FontStyle::Normal},
        {"Two  spaces and a trailing one ", true, vk::FontStyle::Bold},
        {"Line one\nthe second line is longer\nend", true, vk::FontStyle::Normal},
        {"<b>Twinkle</b> - <i>Author 1</i>", true, vk::FontStyle::Normal},
        {"mid<b>word</b>style <i>it<b>both</b></i>", true, vk::FontStyle::Italic},
        {"<b>Twinkle</b> - <i>Author 1</i>", false, vk::FontStyle::Normal},
        {"a < b and <u>not a tag</u>", true, vk::FontStyle::Normal},
        {"\u00dcber F\u00fcr Elise \u2014 ok", true, vk::FontStyle::BoldAndItalic},
        {"\n\n", true, vk::FontStyle::Normal},
    };
    for (const Case& c : cases) {
        auto* t = Make(c.text);
        t->supportRichText = c.rich;
        t->fontStyle = c.style;
        float widest = 0;
        // A width of 0 means no limit here, so lines end just where the text has a line break.
        // Starting from 0 gives the text made of line breaks alone an expected width of 0.
        for (const auto& line : t->Layout(0)) widest = std::max(widest, line.width);
        // Compared exactly: the label rounds its widest line up to a whole pixel, so 210.3 must
        // give 211. Rounding each run separately could add a pixel per style change and fail the
        // mixed cases.
        EXPECT_EQ(t->preferredWidth(), std::ceil(widest)) << c.text;
    }
}

// Encodes one code point in one to three bytes, so cp must not exceed 0xFFFF; the ranges below end
// well under that. For example 0x20AC gives 0xE2 0x82 0xAC: the top 4 bits, the middle 6 and the
// low 6, each under its marker bits.
std::string Utf8(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// Labels measure from glyph metrics they keep where that is the font
// engine's own answer; it must be, to the pixel, in every face and size, for
// each character beside its likeliest kerning and ligature partners, and for
// what shaping moves (marks, soft hyphens, format characters, joined
// scripts, broken UTF-8), which is measured by the engine itself.
TEST_F(TextTest, AWidthIsTheFontEnginesOwnForEveryCharacterAndNeighbour) {
    ASSERT_TRUE(vk::Text::FontsAvailable());
    // SDL_ttf counts its initialisations, so the TTF_Quit at the end undoes just this one.
    ASSERT_EQ(TTF_Init(), 0);
    struct Range {
        // Both ends are included.
        std::uint32_t from, to;
    } ranges[] = {{0x20, 0x7E},     {0xA0, 0x2FF},    {0x300, 0x36F},   {0x370, 0x4FF},  {0x1E00, 0x1EFF},
                  {0x2000, 0x206F}, {0x20A0, 0x20BF}, {0x2100, 0x214F}, {0x600, 0x60F}};
    // Whole strings for what pairs can't show, such as runs of kerning and joined letters. Among
    // the broken ones, 0xFF can't occur in UTF-8, a final 0xC3 lacks its second byte, and 0xC0
    // 0xAF is an overlong form of a slash.
    std::vector<std::string> strings = {
        "A rather long song name number 17", "AVATAR To Wa Ty, yj", "office affluent fjord", "\u00c9t\u00e9 \u00e0 No\u00ebl",
        "Ti\u1ebfng Vi\u1ec7t c\u00f3 d\u1ea5u", "\u041c\u0443\u0437\u044b\u043a\u0430 \u03bc\u03bf\u03c5\u03c3\u03b9\u03ba\u03ae",
        "Cafe\u0301 co\u00adop", "\u2066left\u2069", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629", "bad \xff byte \xc3",
        "over\xc0\xaflong", "1,250 \u20ac \u2014 \u2122"};
    for (const Range& r : ranges)
        for (std::uint32_t cp = r.from; cp <= r.to; ++cp)
            for (const char* beside : {"A", "f", "V", "."}) {
                // Both orders are needed because kerning depends on which character comes first.
                // Each code point adds eight strings, so 0x20 to 0x7E alone adds 95 x 8 = 760.
                strings.push_back(Utf8(cp) + beside);
                strings.push_back(beside + Utf8(cp));
            }
    // The closing i lets three-letter ligatures form, as in "ffi". The span from A to z also takes
    // in the six punctuation marks between the two alphabets.
    for (char a = 'A'; a <= 'z'; ++a)
        for (char b : std::string("AVTWYfilj.,'\"")) strings.push_back(std::string{a, b, 'i'});
    struct Face {
        vk::FontStyle style;
        const char* file;
    } faces[] = {{vk::FontStyle::Normal, "DejaVuSans.ttf"},
                 {vk::FontStyle::Bold, "DejaVuSans-Bold.ttf"},
                 {vk::FontStyle::Italic, "DejaVuSans-Oblique.ttf"},
                 {vk::FontStyle::BoldAndItalic, "DejaVuSans-BoldOblique.ttf"}};
    // One label serves every face and size, so metrics kept for an earlier style or size would
    // show up as wrong widths.
    auto* label = Make("");
    for (const Face& face : faces)
        for (int size : {13, 37, 60}) {
            TTF_Font* font = TTF_OpenFont((std::string("/usr/share/fonts/truetype/dejavu/") + face.file).c_str(), size);
            ASSERT_NE(font, nullptr) << face.file;
            label->fontStyle = face.style;
            label->fontSize = size;
            int wrong = 0;
            for (const std::string& s : strings) {
                int w = 0, h = 0;
                ASSERT_EQ(TTF_SizeUTF8(font, s.c_str(), &w, &h), 0) << s;
                // The count rises only on a mismatch, through the short circuit. The first five
                // are printed in full and the rest appear just in the total below, which keeps a
                // broken font from flooding the output.
                if (label->MeasureWidth(s) != static_cast<float>(w) && ++wrong <= 5)
                    ADD_FAILURE() << face.file << " " << size << ": \"" << s << "\" " << label->MeasureWidth(s)
                                  << " instead of " << w;
            }
            EXPECT_EQ(wrong, 0) << face.file << " " << size;
            // Fonts have to be closed before the library is shut down.
            TTF_CloseFont(font);
        }
    TTF_Quit();
}

TEST_F(TextTest, WrapsAtWordsWithinTheWidthAndKeepsLineBreaks) {
    auto* t = Make("Let's watch a short video\nto earn 5 diamonds for free!", 300);
    auto lines = t->Layout(300);
    // The text has two lines of its own, so a third proves that at least one was wrapped.
    ASSERT_GE(lines.size(), 3u);
    for (auto& l : lines) EXPECT_LE(l.width, 300.5f);
    std::string first;
    for (auto& r : lines[0].runs) first += r.text;
    EXPECT_NE(first.back(), ' ');  // no trailing space counted on a wrapped line
    // Holds because the rectangle was made 300 wide, the same width passed to Layout above.
    EXPECT_NEAR(t->preferredHeight(), t->lineHeight() * static_cast<float>(lines.size()), 0.01f);

    // A word longer than the line breaks between letters rather than overflowing.
    auto* longWord = Make("Supercalifragilisticexpialidocious", 120);
    for (auto& l : longWord->Layout(120)) EXPECT_LE(l.width, 120.5f);
    // Without wrapping everything stays on the lines the text has.
    t->horizontalOverflow = vk::HorizontalWrapMode::Overflow;
    // Overflow makes Layout ignore the width it is given; the single line break leaves two lines.
    EXPECT_EQ(t->Layout(300).size(), 2u);
}

TEST_F(TextTest, PreferredSizeFollowsEveryChangeToTheSameLabel) {
    // Sizes are remembered between frames; a changed label must not report the old one.
    struct Case {
        const char* what;
        // Changes pile up on one label, so their order counts: turning markup off alters the size
        // only because the first case brought in tags, and wrapping matters because the width case
        // has narrowed the rectangle to 150.
        void (*change)(vk::Text&);
    } cases[] = {
        {"text", [](vk::Text& t) { t.text = "Moonlight <b>sonata</b> in full"; }},
        {"font size", [](vk::Text& t) { t.fontSize = 56; }},
        {"font style", [](vk::Text& t) { t.fontStyle = vk::FontStyle::Italic; }},
        {"markup", [](vk::Text& t) { t.supportRichText = false; }},
        {"line spacing", [](vk::Text& t) { t.lineSpacing = 2; }},
        {"width", [](vk::Text& t) { t.rectTransform()->SetSizeDelta({150, 100}); }},
        {"wrapping", [](vk::Text& t) { t.horizontalOverflow = vk::HorizontalWrapMode::Overflow; }},
    };
    auto* t = Make("Moonlight sonata", 260);
    for (auto& c : cases) {
        (void)t->preferredWidth();
        (void)t->preferredHeight();
        // Both sizes were read just before, so any remembered value is in place when the change
        // comes.
        c.change(*t);
        // The reference label has no past to remember. Every field that a case changes must be
        // copied to it, or the two would differ for that reason alone.
        auto* fresh = Make(t->text, t->rectTransform()->size().x, t->fontSize);
        fresh->fontStyle = t->fontStyle;
        fresh->supportRichText = t->supportRichText;
        fresh->lineSpacing = t->lineSpacing;
        fresh->horizontalOverflow = t->horizontalOverflow;
        EXPECT_EQ(t->preferredWidth(), fresh->preferredWidth()) << c.what;
        EXPECT_EQ(t->preferredHeight(), fresh->preferredHeight()) << c.what;
    }
}

TEST_F(TextTest, SizeFitterTakesThePreferredWidthAfterLayout) {
    auto* t = Make("Challenge");
    With<vk::ContentSizeFitter>(t->rectTransform())->horizontalFit =
        vk::ContentSizeFitter::FitMode::PreferredSize;
    // The fit can't feed back into itself: the preferred width is that of the unwrapped text,
    // whatever width the rectangle already has.
    Layout();
    EXPECT_NEAR(t->rectTransform()->size().x, t->preferredWidth(), 0.01f);
    t->text = "Challenge accepted";
    // The second pass shows that the fitter follows a later text and doesn't settle on its first
    // result.
    Layout();
    EXPECT_NEAR(t->rectTransform()->size().x, t->preferredWidth(), 0.01f);
}

}  // namespace
