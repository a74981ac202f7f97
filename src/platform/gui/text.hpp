#pragma once
// Text labels drawn with the DejaVu fonts through SDL2_ttf. With rich text
// on, <b>...</b> and <i>...</i> switch the font style; labels that show
// other players' texts turn it off so their tags show as typed.
//
// Sizes are in interface units; the string is rendered at the window's
// pixel size and kept as a texture until anything that shapes it changes.
#include <string>
#include <vector>

#include "platform/gui/graphic.hpp"
#include "platform/gui/layout.hpp"

namespace vk {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic, public ILayoutElement {
  public:
    std::string text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    // Draws one line of plain text glyph by glyph from pictures every label
    // shares, placed as the whole line would be, so a number that changes
    // every frame (a score) or a list row taking a new name makes no new
    // texture once its characters have been drawn. Text with markup, line
    // breaks or too long for its box is drawn whole as usual.
    bool glyphCache = false;

    // The width of the text on one line, without wrapping.
    float preferredWidth() const;
    // The height of the text wrapped at the label's current width.
    float preferredHeight() const;
    float preferredSize(Axis axis) const override {
        return axis == Axis::Horizontal ? preferredWidth() : preferredHeight();
    }

    // One run of the text in one style (tags already taken out).
    struct Run {
        std::string text;
        bool bold = false, italic = false;
    };
    struct Line {
        std::vector<Run> runs;
        float width = 0;
    };
    // The text broken into lines for a width (<= 0: no wrapping), in interface units.
    std::vector<Line> Layout(float maxWidth) const;
    // Splits text into styled runs, honouring supportRichText.
    std::vector<Run> Parse() const;
    // Width of a plain string in this label's font and size.
    float MeasureWidth(const std::string& s) const;
    float lineHeight() const;

    // Where the fonts live (DejaVuSans*.ttf).
    static void SetFontDirectory(const std::string& dir);
    // Whether the fonts could be opened.
    static bool FontsAvailable();
    // Textures made for labels so far (for tests of the cache).
    static long texturesBuilt();

  protected:
    void OnDraw(const DrawState& state) override;
    bool DrawGlyphs(const DrawState& state, Rect box, float scale, int px);

  private:
    // What a measure or a render was made from. Compared field by field, so
    // the per-frame check of an unchanged label allocates nothing.
    struct Shape {
        std::string text;
        int fontSize = -1, px = 0, style = 0, hWrap = 0, vWrap = 0, alignment = 0;
        bool rich = false;
        float lineSpacing = 0, width = 0, height = 0;
    };
    bool Matches(const Shape& s, int px, float width, float height) const;
    void Store(Shape& s, int px, float width, float height) const;
    mutable Shape widthShape_, heightShape_;
    mutable float width_ = 0, height_ = 0;
    Shape cacheShape_;
    TexturePtr cache_;
    float cacheScale_ = 1;
};

// The label kind the game uses for texts with markup; same engine.
class RichText : public Text {};

}  // namespace vk
