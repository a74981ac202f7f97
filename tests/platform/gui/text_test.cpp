#include "platform/gui/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui_test_util.hpp"
#include "platform/gui/layout.hpp"

namespace {

using guitest::GuiTest;

class TextTest : public GuiTest {
  protected:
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
    EXPECT_GT(literal->preferredWidth(), bold->preferredWidth());
    EXPECT_NEAR(bigger->preferredWidth(), 2 * plain->preferredWidth(), 4);
    EXPECT_EQ(Make("")->preferredWidth(), 0);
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
        for (const auto& line : t->Layout(0)) widest = std::max(widest, line.width);
        EXPECT_EQ(t->preferredWidth(), std::ceil(widest)) << c.text;
    }
}

TEST_F(TextTest, WrapsAtWordsWithinTheWidthAndKeepsLineBreaks) {
    auto* t = Make("Let's watch a short video\nto earn 5 diamonds for free!", 300);
    auto lines = t->Layout(300);
    ASSERT_GE(lines.size(), 3u);
    for (auto& l : lines) EXPECT_LE(l.width, 300.5f);
    std::string first;
    for (auto& r : lines[0].runs) first += r.text;
    EXPECT_NE(first.back(), ' ');  // no trailing space counted on a wrapped line
    EXPECT_NEAR(t->preferredHeight(), t->lineHeight() * static_cast<float>(lines.size()), 0.01f);

    // A word longer than the line breaks between letters rather than overflowing.
    auto* longWord = Make("Supercalifragilisticexpialidocious", 120);
    for (auto& l : longWord->Layout(120)) EXPECT_LE(l.width, 120.5f);
    // Without wrapping everything stays on the lines the text has.
    t->horizontalOverflow = vk::HorizontalWrapMode::Overflow;
    EXPECT_EQ(t->Layout(300).size(), 2u);
}

TEST_F(TextTest, PreferredSizeFollowsEveryChangeToTheSameLabel) {
    // Sizes are remembered between frames; a changed label must not report the old one.
    struct Case {
        const char* what;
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
        c.change(*t);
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
    Layout();
    EXPECT_NEAR(t->rectTransform()->size().x, t->preferredWidth(), 0.01f);
    t->text = "Challenge accepted";
    Layout();
    EXPECT_NEAR(t->rectTransform()->size().x, t->preferredWidth(), 0.01f);
}

}  // namespace
