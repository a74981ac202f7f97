#include "platform/gui/text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <list>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/engine/log.hpp"
#include "platform/gui/canvas.hpp"

namespace vk {
namespace {

std::string g_fontDir = "/usr/share/fonts/truetype/dejavu/";
long g_built = 0;

class Fonts {
  public:
    ~Fonts() { CloseAll(); }
    void CloseAll() {
        for (auto& [k, f] : fonts_)
            if (f) TTF_CloseFont(f);
        fonts_.clear();
        if (inited_) TTF_Quit();
        inited_ = false;
        failedInit_ = false;
    }
    TTF_Font* Get(bool bold, bool italic, int size) {
        size = std::clamp(size, 1, 1000);
        auto key = std::make_tuple(bold, italic, size);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        if (!inited_) {
            if (failedInit_) return nullptr;
            if (TTF_Init() != 0) {
                Log::Error(std::string("Text: font engine failed: ") + TTF_GetError());
                failedInit_ = true;
                return nullptr;
            }
            inited_ = true;
        }
        const char* file = bold ? (italic ? "DejaVuSans-BoldOblique.ttf" : "DejaVuSans-Bold.ttf")
                                : (italic ? "DejaVuSans-Oblique.ttf" : "DejaVuSans.ttf");
        std::string path = g_fontDir;
        if (!path.empty() && path.back() != '/') path += '/';
        path += file;
        TTF_Font* f = TTF_OpenFont(path.c_str(), size);
        if (!f) {
            // Logged once per font and size: a missing font must not flood the log every frame.
            Log::Error("Text: cannot open font " + path + ": " + TTF_GetError());
        }
        fonts_[key] = f;
        return f;
    }

  private:
    std::map<std::tuple<bool, bool, int>, TTF_Font*> fonts_;
    bool inited_ = false;
    bool failedInit_ = false;
};

Fonts& TheFonts() {
    static Fonts f;
    return f;
}

// Length of the UTF-8 sequence starting with byte c (1 for stray bytes).
std::size_t SeqLen(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 6) return 2;
    if ((c >> 4) == 14) return 3;
    if ((c >> 3) == 30) return 4;
    return 1;
}

// Recently drawn strings, shared by every label: a recycled row that shows a
// string again, or two labels with the same text, draw from one texture.
constexpr std::size_t kSharedTextures = 256;
struct Shared {
    std::list<std::string> order;  // most recent first
    std::unordered_map<std::string, std::pair<TexturePtr, std::list<std::string>::iterator>> map;
};
Shared& TheShared() {
    static Shared s;
    return s;
}

TexturePtr SharedTexture(const std::string& key) {
    Shared& sh = TheShared();
    auto it = sh.map.find(key);
    if (it == sh.map.end()) return nullptr;
    sh.order.splice(sh.order.begin(), sh.order, it->second.second);
    return it->second.first;
}

void KeepShared(const std::string& key, TexturePtr tex) {
    Shared& sh = TheShared();
    if (auto it = sh.map.find(key); it != sh.map.end()) {
        sh.order.erase(it->second.second);
        sh.map.erase(it);
    }
    sh.order.push_front(key);
    sh.map[key] = {std::move(tex), sh.order.begin()};
    while (sh.map.size() > kSharedTextures) {
        sh.map.erase(sh.order.back());
        sh.order.pop_back();
    }
}

// The next code point of a UTF-8 string (a stray byte stands for itself).
std::uint32_t NextCodePoint(const std::string& s, std::size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = std::min(SeqLen(c), s.size() - i);
    std::uint32_t cp = n == 1 ? c : (n == 2 ? c & 0x1F : (n == 3 ? c & 0x0F : c & 0x07));
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    return cp;
}

// Characters our fonts set one glyph each at its own advance, whatever stands
// beside them: shaping adds no kerning, ligature or mark placement to these
// (Latin, Greek, Cyrillic without its combining marks, Vietnamese letters,
// punctuation, currency and letter-like signs; not the soft hyphen or the
// invisible format characters).
bool SetAlone(std::uint32_t cp) {
    return (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0x2FF && cp != 0xAD) || (cp >= 0x370 && cp <= 0x482) ||
           (cp >= 0x48A && cp <= 0x4FF) || (cp >= 0x1E00 && cp <= 0x1EFF) || (cp >= 0x2010 && cp <= 0x205E) ||
           (cp >= 0x20A0 && cp <= 0x20BF) || (cp >= 0x2100 && cp <= 0x214F);
}

// Whether a plain string is well-formed UTF-8 of such characters only.
bool AllSetAlone(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t at = i;
        const std::uint32_t cp = NextCodePoint(s, i);
        const std::size_t n = i - at;
        const std::size_t shortest = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        if (n != shortest || !SetAlone(cp)) return false;
        for (std::size_t k = at + 1; k < i; ++k)
            if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return false;
    }
    return true;
}

// One character's place on a line and its picture, per face, size and
// character, kept for good and shared by every label.
struct GlyphMetrics {
    int minx = 0, maxx = 0, advance = 0;  // ink from the pen, and the pen's step
    bool known = false;
};
struct GlyphPicture {
    TexturePtr texture;
    int width = 0;  // the picture's, from the pen less a negative bearing
};
struct Glyphs {
    std::unordered_map<std::uint64_t, GlyphMetrics> metrics;
    std::unordered_map<std::uint64_t, GlyphPicture> pictures;
};
Glyphs& TheGlyphs() {
    static Glyphs g;
    return g;
}
std::uint64_t GlyphKey(bool bold, bool italic, int px, std::uint32_t cp) {
    return (static_cast<std::uint64_t>(cp) << 26) | (static_cast<std::uint64_t>(px & 0x3FFFFF) << 4) |
           (bold ? 1u : 0u) | (italic ? 2u : 0u);
}

const GlyphMetrics& Metrics(bool bold, bool italic, int px, std::uint32_t cp) {
    auto& all = TheGlyphs().metrics;
    const std::uint64_t key = GlyphKey(bold, italic, px, cp);
    if (auto it = all.find(key); it != all.end()) return it->second;
    GlyphMetrics g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_Font* font = TheFonts().Get(bold, italic, px);
    if (font && TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) g = {minx, maxx, advance, true};
    return all.emplace(key, g).first->second;
}

// A character's picture in white. SDL's software blitter sets a picture's
// blit up anew, with an allocation, each time it is drawn tinted after
// untinted or see-through after opaque; so where the renderer is that one,
// each such kind of draw (tint, 0-3) has pictures of its own, and labels of
// two colours sharing a glyph do not switch it back and forth every frame.
const GlyphPicture& Picture(bool bold, bool italic, int px, std::uint32_t cp, int tint) {
    static const GlyphPicture none;
    if (cp == ' ') return none;
    auto& all = TheGlyphs().pictures;
    auto keyOf = [&](std::uint32_t c) {
        return GlyphKey(bold, italic, px, c) | (static_cast<std::uint64_t>(tint & 3) << 2);
    };
    if (auto it = all.find(keyOf(cp)); it != all.end()) return it->second;
    TTF_Font* font = TheFonts().Get(bold, italic, px);
    auto make = [&](std::uint32_t c) {
        GlyphPicture g;
        if (SDL_Surface* s = font ? TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255}) : nullptr) {
            g.texture = Texture::FromSurface(s);
            g.width = s->w;
            SDL_FreeSurface(s);
            ++g_built;
        }
        return all.emplace(keyOf(c), std::move(g)).first;
    };
    // A number's digits all at once: a score or a count shows a digit it has not shown before
    // late in a play, where a new picture would be made in the middle of it.
    if (cp >= '0' && cp <= '9')
        for (std::uint32_t d = '0'; d <= '9'; ++d)
            if (d != cp && !all.contains(keyOf(d))) make(d);
    return make(cp)->second;
}

// Walks a plain line glyph by glyph as the font engine's whole-line render
// places it: each glyph's pen at the sum of the advances before it. Calls
// each(metrics, code point, pen) and gives the line's extent in pixels from
// its pen's start: from the leftmost ink (or the start) to the furthest of
// ink and pen. The extent's width is the width of the line's picture.
template <class Each>
std::pair<int, int> WalkLine(bool bold, bool italic, int px, const std::string& s, Each&& each) {
    int pen = 0, minx = 0, maxx = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::uint32_t cp = NextCodePoint(s, i);
        const GlyphMetrics& g = Metrics(bold, italic, px, cp);
        if (!g.known) continue;
        each(g, cp, pen);
        minx = std::min(minx, pen + g.minx);
        maxx = std::max(maxx, pen + g.maxx);
        pen += g.advance;
    }
    return {minx, std::max(maxx, pen)};
}

// Width in pixels of a plain string on one line. What the font engine
// measures, from the kept glyph metrics where they give the same answer:
// its own measuring shapes the line afresh, with allocations, on every call.
float Measure(bool bold, bool italic, int px, const std::string& s) {
    if (s.empty()) return 0;
    if (AllSetAlone(s)) {
        auto [from, to] = WalkLine(bold, italic, px, s, [](const GlyphMetrics&, std::uint32_t, int) {});
        return static_cast<float>(to - from);
    }
    TTF_Font* f = TheFonts().Get(bold, italic, px);
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

bool StartsWith(const std::string& s, std::size_t at, const char* tag) {
    return s.compare(at, std::char_traits<char>::length(tag), tag) == 0;
}

// Walks text with its markup taken out where rich: restyle() before each tag
// changes the style, byte(c) for every other byte; bold and italic count the
// tags left open.
template <class Restyle, class Byte>
void WalkMarkup(const std::string& text, bool rich, int& bold, int& italic, Restyle&& restyle, Byte&& byte) {
    struct Tag {
        const char* s;
        int* counter;
        int step;
    };
    const Tag tags[] = {{"<b>", &bold, 1}, {"</b>", &bold, -1}, {"<i>", &italic, 1}, {"</i>", &italic, -1}};
    for (std::size_t i = 0; i < text.size();) {
        const Tag* tag = nullptr;
        if (rich && text[i] == '<')
            for (const Tag& t : tags)
                if (StartsWith(text, i, t.s)) {
                    tag = &t;
                    break;
                }
        if (!tag) {
            byte(text[i++]);
            continue;
        }
        restyle();
        *tag->counter = std::max(0, *tag->counter + tag->step);
        i += std::char_traits<char>::length(tag->s);
    }
}

}  // namespace

void Text::SetFontDirectory(const std::string& dir) {
    TheFonts().CloseAll();
    TheGlyphs().metrics.clear();
    TheGlyphs().pictures.clear();
    g_fontDir = dir;
}

bool Text::FontsAvailable() {
    return TheFonts().Get(false, false, 12) != nullptr;
}
long Text::texturesBuilt() {
    return g_built;
}

std::vector<Text::Run> Text::Parse() const {
    bool baseBold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    bool baseItalic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    std::vector<Run> out;
    int bold = 0, italic = 0;
    std::string cur;
    auto flush = [&] {
        if (cur.empty()) return;
        out.push_back({cur, baseBold || bold > 0, baseItalic || italic > 0});
        cur.clear();
    };
    WalkMarkup(text, supportRichText, bold, italic, flush, [&](char c) { cur += c; });
    flush();
    return out;
}

float Text::MeasureWidth(const std::string& s) const {
    bool b = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    bool it = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    return Measure(b, it, fontSize, s);
}

float Text::lineHeight() const {
    TTF_Font* f = TheFonts().Get(false, false, fontSize);
    return f ? static_cast<float>(TTF_FontLineSkip(f)) * lineSpacing
             : static_cast<float>(fontSize) * lineSpacing;
}

std::vector<Text::Line> Text::Layout(float maxWidth) const {
    std::vector<Line> lines;
    lines.emplace_back();
    auto width = [&](const Run& r) { return Measure(r.bold, r.italic, fontSize, r.text); };
    auto append = [](Line& l, const Run& r, float w) {
        if (!l.runs.empty() && l.runs.back().bold == r.bold && l.runs.back().italic == r.italic)
            l.runs.back().text += r.text;
        else
            l.runs.push_back(r);
        l.width += w;
    };

    // Pieces: words, single spaces and line breaks, each in one style.
    struct Piece {
        Run run;
        bool space = false, newline = false;
    };
    std::vector<Piece> pieces;
    for (const Run& r : Parse()) {
        std::string cur;
        auto flush = [&] {
            if (!cur.empty()) pieces.push_back({{cur, r.bold, r.italic}});
            cur.clear();
        };
        for (char c : r.text) {
            if (c == '\n') {
                flush();
                pieces.push_back({{"", r.bold, r.italic}, false, true});
            } else if (c == ' ') {
                flush();
                pieces.push_back({{" ", r.bold, r.italic}, true, false});
            } else {
                cur += c;
            }
        }
        flush();
    }

    bool wrap = maxWidth > 0 && horizontalOverflow == HorizontalWrapMode::Wrap;
    for (std::size_t i = 0; i < pieces.size();) {
        const Piece& p = pieces[i];
        if (p.newline) {
            lines.emplace_back();
            ++i;
            continue;
        }
        if (p.space) {
            Line& l = lines.back();
            append(l, p.run, width(p.run));
            ++i;
            continue;
        }
        // A word may change style inside; keep its pieces together.
        std::size_t j = i;
        float ww = 0;
        while (j < pieces.size() && !pieces[j].space && !pieces[j].newline) ww += width(pieces[j++].run);
        Line* l = &lines.back();
        if (wrap && l->width + ww > maxWidth && !l->runs.empty()) {
            // Spaces at the end of a wrapped line do not count.
            while (!l->runs.empty() && !l->runs.back().text.empty() && l->runs.back().text.back() == ' ') {
                Run& last = l->runs.back();
                l->width -= width({" ", last.bold, last.italic});
                last.text.pop_back();
                if (last.text.empty()) l->runs.pop_back();
            }
            lines.emplace_back();
            l = &lines.back();
        }
        for (std::size_t k = i; k < j; ++k) {
            const Run& r = pieces[k].run;
            if (wrap && ww > maxWidth) {
                // Longer than a whole line: break between characters.
                for (std::size_t c = 0; c < r.text.size();) {
                    std::size_t n =
                        std::min(SeqLen(static_cast<unsigned char>(r.text[c])), r.text.size() - c);
                    Run ch{r.text.substr(c, n), r.bold, r.italic};
                    float cw = width(ch);
                    if (l->width + cw > maxWidth && !l->runs.empty()) {
                        lines.emplace_back();
                        l = &lines.back();
                    }
                    append(*l, ch, cw);
                    c += n;
                }
            } else {
                append(*l, r, width(r));
            }
        }
        i = j;
    }
    return lines;
}

bool Text::Matches(const Shape& s, int px, float width, float height) const {
    return s.fontSize == fontSize && s.px == px && s.style == static_cast<int>(fontStyle) &&
           s.rich == supportRichText && s.hWrap == static_cast<int>(horizontalOverflow) &&
           s.vWrap == static_cast<int>(verticalOverflow) && s.alignment == static_cast<int>(alignment) &&
           s.lineSpacing == lineSpacing && s.width == width && s.height == height && s.text == text;
}

void Text::Store(Shape& s, int px, float width, float height) const {
    s.text = text;
    s.fontSize = fontSize;
    s.px = px;
    s.style = static_cast<int>(fontStyle);
    s.rich = supportRichText;
    s.hWrap = static_cast<int>(horizontalOverflow);
    s.vWrap = static_cast<int>(verticalOverflow);
    s.alignment = static_cast<int>(alignment);
    s.lineSpacing = lineSpacing;
    s.width = width;
    s.height = height;
}

// Layouts ask every frame; the answer changes only with the text's shape.
float Text::preferredWidth() const {
    if (Matches(widthShape_, 0, -1, 0)) return width_;
    // What Layout(0) sums, words and spaces measured apart, without building its
    // lines: a list row that takes a new name measures it with no allocation.
    thread_local std::string piece;
    const bool baseBold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    const bool baseItalic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    int bold = 0, italic = 0;
    float w = 0, line = 0;
    auto measure = [&] {
        if (piece.empty()) return;
        line += Measure(baseBold || bold > 0, baseItalic || italic > 0, fontSize, piece);
        piece.clear();
    };
    piece.clear();
    WalkMarkup(text, supportRichText, bold, italic, measure, [&](char c) {
        if (c == '\n') {
            measure();
            w = std::max(w, line);
            line = 0;
        } else if (c == ' ') {
            measure();
            piece.push_back(' ');
            measure();
        } else {
            piece += c;
        }
    });
    measure();
    w = std::max(w, line);
    Store(widthShape_, 0, -1, 0);
    width_ = std::ceil(w);
    return width_;
}

float Text::preferredHeight() const {
    RectTransform* rt = rectTransform();
    float width = rt ? rt->rect().width : 0;
    if (Matches(heightShape_, 0, width, 0)) return height_;
    auto lines = Layout(width);
    bool any = false;
    for (auto& l : lines) any = any || !l.runs.empty();
    Store(heightShape_, 0, width, 0);
    height_ = any ? lineHeight() * static_cast<float>(lines.size()) : 0;
    return height_;
}

void Text::OnDraw(const DrawState& state) {
    RectTransform* rt = rectTransform();
    if (!rt || !state.renderer || text.empty()) return;
    Rect box = rt->rect();
    Canvas* canvas = GetComponentInParent<Canvas>();
    float scale = canvas ? canvas->scaleFactor() : 1;
    if (scale <= 0) scale = 1;
    int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
    if (glyphCache && DrawGlyphs(state, box, scale, px)) return;

    // The shared cache's key is only spelled out when this label's own texture
    // will not do, into a buffer kept between calls: a row taking a string it
    // has shown before finds it with no allocation.
    thread_local std::string key;
    if (dirty() || !cache_ || !Matches(cacheShape_, px, box.width, box.height)) {
        Store(cacheShape_, px, box.width, box.height);
        key.assign(text);
        key += '\x1f';
        auto add = [](auto v) {
            char digits[32];
            key.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
            key += ',';
        };
        for (int v : {fontSize, px, static_cast<int>(fontStyle), static_cast<int>(supportRichText),
                      static_cast<int>(horizontalOverflow), static_cast<int>(verticalOverflow),
                      static_cast<int>(alignment)})
            add(v);
        for (float v : {lineSpacing, box.width, box.height}) add(v);
        cache_ = dirty() ? nullptr : SharedTexture(key);
        cacheScale_ = scale;
    }
    if (!cache_) {
        auto lines = Layout(box.width);
        if (verticalOverflow == VerticalWrapMode::Truncate) {
            // Lines past the bottom are cut, but the first always shows.
            std::size_t fit = static_cast<std::size_t>(std::max(1.f, std::floor(box.height / lineHeight())));
            if (lines.size() > fit) lines.resize(fit);
        }
        TTF_Font* base = TheFonts().Get(false, false, px);
        if (!base) return;
        int skip = static_cast<int>(std::lround(TTF_FontLineSkip(base) * lineSpacing));
        int lineH = TTF_FontHeight(base);
        std::vector<int> widths;
        int texW = 0;
        for (auto& l : lines) {
            int w = 0;
            for (auto& r : l.runs)
                w += static_cast<int>(Measure(r.bold, r.italic, px, r.text));
            widths.push_back(w);
            texW = std::max(texW, w);
        }
        int texH = lines.empty() ? 0 : skip * static_cast<int>(lines.size() - 1) + lineH;
        if (texW <= 0 || texH <= 0) return;
        SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, texW, texH, 32, SDL_PIXELFORMAT_RGBA32);
        if (!dst) return;
        SDL_FillRect(dst, nullptr, 0);
        float hAlign = (static_cast<int>(alignment) % 3) * 0.5f;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            int x = static_cast<int>(std::lround((texW - widths[i]) * hAlign));
            for (auto& r : lines[i].runs) {
                TTF_Font* f = TheFonts().Get(r.bold, r.italic, px);
                if (!f || r.text.empty()) continue;
                SDL_Surface* s = TTF_RenderUTF8_Blended(f, r.text.c_str(), SDL_Color{255, 255, 255, 255});
                if (!s) continue;
                // Runs do not overlap, so a straight copy keeps the glyphs' own alpha.
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                SDL_Rect to{x, static_cast<int>(i) * skip, s->w, s->h};
                SDL_BlitSurface(s, nullptr, dst, &to);
                x += s->w;
                SDL_FreeSurface(s);
            }
        }
        cache_ = Texture::FromSurface(dst);
        SDL_FreeSurface(dst);
        ++g_built;
        KeepShared(key, cache_);
    }
    if (!cache_) return;

    float bw = static_cast<float>(cache_->width()) / cacheScale_;
    float bh = static_cast<float>(cache_->height()) / cacheScale_;
    int a = static_cast<int>(alignment);
    float x = box.x + (box.width - bw) * ((a % 3) * 0.5f);
    float top = box.yMax() - (box.height - bh) * ((a / 3) * 0.5f);
    Quad q;
    q.texture = cache_.get();
    q.rect = {x, top - bh, bw, bh};
    q.transform = ScreenMatrix(state);
    q.color = DrawColor(state, color);
    q.yUp = true;
    if (q.color.a > 0) state.renderer->Draw(q);
}

bool Text::DrawGlyphs(const DrawState& state, Rect box, float scale, int px) {
    // One plain line only; markup, line breaks, text that would wrap and
    // characters that shaping moves are drawn whole.
    if (text.find('\n') != std::string::npos) return false;
    if (supportRichText && text.find('<') != std::string::npos) return false;
    if (!AllSetAlone(text)) return false;
    if (horizontalOverflow == HorizontalWrapMode::Wrap && box.width > 0 && preferredWidth() > box.width) return false;
    bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    bool italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    if (!TheFonts().Get(bold, italic, px)) return true;
    // Each glyph's picture where the whole line puts it: at its pen, moved
    // left by a negative bearing, the line's left edge at its leftmost ink.
    auto none = [](const GlyphMetrics&, std::uint32_t, int) {};
    const auto [minx, maxx] = WalkLine(bold, italic, px, text, none);
    if (maxx <= minx) return true;
    float bw = static_cast<float>(maxx - minx) / scale;
    float bh = static_cast<float>(TTF_FontHeight(TheFonts().Get(bold, italic, px))) / scale;
    int a = static_cast<int>(alignment);
    // Whole pixels from the line's left edge, as its one picture would be placed.
    float x0 = box.x + (box.width - bw) * ((a % 3) * 0.5f);
    float top = box.yMax() - (box.height - bh) * ((a / 3) * 0.5f);
    Quad q;
    q.transform = ScreenMatrix(state);
    q.color = DrawColor(state, color);
    q.yUp = true;
    if (q.color.a <= 0) return true;
    auto full = [](float v) { return v >= 254.5f / 255.f; };
    const int tint = state.renderer->tintsFreely()
                         ? 0
                         : (full(q.color.r) && full(q.color.g) && full(q.color.b) ? 0 : 1) | (full(q.color.a) ? 0 : 2);
    WalkLine(bold, italic, px, text, [&](const GlyphMetrics& m, std::uint32_t cp, int pen) {
        const GlyphPicture& g = Picture(bold, italic, px, cp, tint);
        if (!g.texture) return;
        const int left = pen + std::min(0, m.minx);
        float h = static_cast<float>(g.texture->height()) / scale;
        q.texture = g.texture.get();
        q.rect = {x0 + static_cast<float>(left - minx) / scale, top - h, static_cast<float>(g.width) / scale, h};
        state.renderer->Draw(q);
    });
    return true;
}

}  // namespace vk
