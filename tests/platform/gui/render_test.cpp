/*
 * Draws small scenes into an offscreen renderer and checks the pixels, and for text also how many
 * textures were made. Render runs a frame, draws it and keeps the picture in shot; P and Any read
 * that picture, so they describe the latest Render and not changes made since. The tests mostly
 * build a tree with Solid and Label, render, probe, change a property and render again. The window
 * is half the canvas size, so probe points are canvas units halved and counted down from the top.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui_test_util.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/mask.hpp"
#include "platform/gui/scroller.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/display.hpp"
#include "platform/render/procedural_art.hpp"

namespace {

using guitest::GuiTest;
using guitest::RectDesc;
using vk::Color;

struct Px {
    int r, g, b;
};
// rgb packs red, green and blue from the high byte down: 0x3050C0 is 48, 80, 192. The tolerance
// holds for each channel on its own, so with 6 a red of 54 passes and 55 does not.
bool Near(Px p, unsigned rgb, int tol = 6) {
    int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
}
// Lets a failed check print the colour it found.
std::ostream& operator<<(std::ostream& o, Px p) {
    return o << "(" << p.r << "," << p.g << "," << p.b << ")";
}

// Next to the test executable, so a build keeps the pictures of its last run.
std::filesystem::path ArtifactDir() {
    // The error_code overloads report failure without throwing. If the link cannot be read, the
    // pictures go below the current directory instead; a directory that already exists is not an
    // error.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "test_artifacts";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

constexpr unsigned kBackground = 0x202020, kHeader = 0x3050C0, kButton = 0x30C050, kFill = 0xE03030;
constexpr unsigned kRowEven = 0x40C0FF, kRowOdd = 0xFFC040;

// A 540x960 window: the 1080x1920 canvas at half scale.
class GuiRenderTest : public GuiTest {
  protected:
    GuiRenderTest() {
        // The base constructor has already made the canvas for 1080x1920, so this shrinks the
        // window under it. The renderer gets the same size, which makes one window pixel one
        // picture pixel.
        vk::Canvas::SetScreenSize({540, 960});
        renderer = vk::Renderer::CreateOffscreen(540, 960);
        renderer->clearColor = Color::Black();
        gui = std::make_unique<vk::GuiLayer>(*renderer);
    }
    ~GuiRenderTest() override {
        // The layer was built on *renderer, so it has to go first.
        gui.reset();
        if (shot) SDL_FreeSurface(shot);
    }
    void Render() {
        Frame();
        renderer->RenderFrame();
        // The fixture owns the surface, and the last one is freed before the next is taken. A test
        // that needs two pictures must copy the first before it renders again.
        if (shot) SDL_FreeSurface(shot);
        shot = renderer->ReadPixels();
        ASSERT_NE(shot, nullptr);
    }
    // Needs an earlier Render and a point inside the 540x960 picture; there is no range check.
    // Rows are stepped by pitch, since SDL may pad them, and the bytes are copied into a zeroed
    // value so that neither pixel size nor alignment matters. Alpha is dropped.
    Px P(int x, int y) const {
        const auto* row = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch;
        Uint32 v = 0;
        std::memcpy(&v, row + x * shot->format->BytesPerPixel, shot->format->BytesPerPixel);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, shot->format, &r, &g, &b, &a);
        return {r, g, b};
    }
    // Whether any pixel in the window box is close to rgb.
    bool Any(int x0, int y0, int x1, int y1, unsigned rgb, int tol = 40) const {
        // x1 and y1 are left out. Text is probed this way because the exact pixels of a glyph
        // depend on the font and its smoothing.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Near(P(x, y), rgb, tol)) return true;
        return false;
    }
    vk::Image* Solid(vk::RectTransform* rt, unsigned rgb) {
        auto* img = With<vk::Image>(rt);
        img->color = Color::Hex(rgb);
        return img;
    }
    vk::Text* Label(vk::RectTransform* parent, const std::string& s, int size, unsigned rgb,
                    vk::TextAnchor a) {
        // Stretched over the whole parent, so the alignment places the text within the parent's
        // box.
        auto* rt = Rect("Label", parent->gameObject(), {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}});
        auto* t = With<vk::Text>(rt);
        t->text = s;
        t->fontSize = size;
        t->color = Color::Hex(rgb);
        t->alignment = a;
        // A label covers its parent, and as a target it would stand between a touch and the button
        // beneath.
        t->raycastTarget = false;
        return t;
    }

    std::unique_ptr<vk::Renderer> renderer;
    std::unique_ptr<vk::GuiLayer> gui;
    SDL_Surface* shot = nullptr;
};

// Rows of alternating colour, each with its number.
class ColourRow : public vk::CellView {};
// Feeds the scroller 20 rows of 100 units. prefab has to be set before the scroller asks for a
// view.
class ColourRows : public vk::Component, public vk::IScrollerDelegate {
  public:
    vk::CellView* prefab = nullptr;
    int GetNumberOfCells(vk::Scroller&) override { return 20; }
    float GetCellViewSize(vk::Scroller&, int) override { return 100; }
    vk::CellView* GetCellView(vk::Scroller& s, int i, int) override {
        vk::CellView* v = s.GetCellView(prefab);
        // Colour and number are written on each request, so it does not matter whether the view
        // showed another row before. Both lookups are used unchecked: the template must have an
        // Image on its root and a Text on it or below.
        v->GetComponent<vk::Image>()->color = Color::Hex(i % 2 ? kRowOdd : kRowEven);
        v->GetComponentInChildren<vk::Text>()->text = "Row " + std::to_string(i);
        return v;
    }
};

TEST_F(GuiRenderTest, SmallScreenDrawsHeaderButtonFillAndScrolledList) {
    // Without fonts the header, button and row number checks could not pass, so the test stops
    // here with a clear cause.
    ASSERT_TRUE(vk::Text::FontsAvailable());
    vk::SceneManager::RegisterTemplate("Test/ColourRow", [](vk::GameObject& root) {
        vk::RectTransform::Ensure(&root);
        root.AddComponent<vk::Image>();
        root.AddComponent<ColourRow>();
        auto* label = vk::CreateObject("Label", &root);
        auto* lrt = vk::RectTransform::Ensure(label);
        lrt->SetAnchors({0, 0}, {1, 1});
        lrt->SetSizeDelta({-40, 0});
        auto* t = label->AddComponent<vk::Text>();
        t->fontSize = 40;
        t->color = Color::Black();
        t->alignment = vk::TextAnchor::MiddleLeft;
    });

    // Comes first because later siblings are drawn over earlier ones.
    Solid(Rect("Background", nullptr, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}}), kBackground);
    auto* header = Rect("Header", nullptr, {{0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 200}});
    Solid(header, kHeader);
    auto* title = Label(header, "Songs", 80, 0xFFFFFF, vk::TextAnchor::MiddleCenter);
    title->fontStyle = vk::FontStyle::Bold;

    auto* button = Rect("Play", nullptr, {{.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -250}, {400, 120}});
    Solid(button, kButton);
    With<vk::Button>(button);
    Label(button, "Play", 48, 0x000000, vk::TextAnchor::MiddleCenter);

    auto* bar = Rect("Progress", nullptr, {{.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -420}, {400, 100}});
    auto* fill = Solid(bar, kFill);
    // Neither method nor origin is set, so this also pins the defaults: the probes below expect
    // the left half.
    fill->type = vk::Image::Type::Filled;
    fill->SetFillAmount(0.5f);

    // From 100 to 900 units above the bottom, which is 510 to 910 in window pixels counted down.
    auto* list = Rect("List", nullptr, {{.5f, 0}, {.5f, 0}, {.5f, 0}, {0, 100}, {1080, 800}});
    With<vk::RectMask>(list);
    auto* content = Rect("Content", list->gameObject(), {{0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 0}});
    auto* area = With<vk::ScrollRect>(list);
    area->content = content;
    area->horizontal = false;
    auto* scroller = With<vk::Scroller>(list);
    auto* rows = With<ColourRows>(list);
    auto* prefabObject = vk::Instantiate("Test/ColourRow");
    // The prefab is a live object in the scene, so it is switched off to keep it out of the
    // picture itself.
    prefabObject->SetActive(false);
    rows->prefab = prefabObject->GetComponent<ColourRow>();
    // The delegate goes in before ReloadData, which needs its row count and sizes; the position is
    // set after that, when there is content to scroll.
    scroller->SetDelegate(rows);
    scroller->ReloadData(0);
    scroller->SetScrollPosition(350);  // rows 3 to 11 in view, 3 and 11 cut by the mask

    Render();
    auto png = ArtifactDir() / "gui_small_screen.png";
    ASSERT_TRUE(renderer->SavePNG(png.string()));
    EXPECT_TRUE(std::filesystem::file_size(png) > 0);

    // Window pixels = canvas units / 2, y down.
    EXPECT_TRUE(Near(P(20, 10), kHeader)) << P(20, 10);
    EXPECT_TRUE(Any(200, 20, 340, 80, 0xFFFFFF)) << "header text";
    // The button covers 170 to 370 across and 125 to 185 down. The probe is near its corner, clear
    // of the centred label.
    EXPECT_TRUE(Near(P(180, 130), kButton)) << P(180, 130);
    EXPECT_TRUE(Any(220, 130, 320, 180, 0x000000, 30)) << "button label";
    // The bar covers the same width, so a fill of one half ends at x = 270, between this probe and
    // the next.
    EXPECT_TRUE(Near(P(200, 235), kFill)) << P(200, 235);        // left half filled
    EXPECT_TRUE(Near(P(340, 235), kBackground)) << P(340, 235);  // right half empty
    // At position 350 the view starts halfway through row 3, whose visible half covers 510 to 535;
    // row 4 follows down to 585.
    EXPECT_TRUE(Near(P(500, 522), kRowOdd)) << P(500, 522);      // row 3 at the view's top
    EXPECT_TRUE(Near(P(500, 560), kRowEven)) << P(500, 560);     // row 4
    // Unclipped, row 3 would begin at 485 and cover this point.
    EXPECT_TRUE(Near(P(500, 505), kBackground)) << P(500, 505);  // above the view: row 3 clipped
    // Row 11 begins at 885 and would reach 935 without the mask, which ends at 910.
    EXPECT_TRUE(Near(P(500, 930), kBackground)) << P(500, 930);  // below it: row 11 clipped
    EXPECT_TRUE(Any(20, 540, 120, 590, 0x000000, 30)) << "row 4's number";
}

TEST_F(GuiRenderTest, FillMethodsShowTheRightPart) {
    using M = vk::Image::FillMethod;
    // A 400x400 canvas-unit square at the window's middle: pixels 170..370 x 380..580.
    struct Probe {
        int x, y;
        bool filled;
    };
    struct Case {
        const char* name;
        M method;
        // Its meaning depends on the method: an edge for the straight fills, a starting side for
        // the radial one, where 2 is the top.
        int origin;
        float amount;
        std::vector<Probe> probes;
    } cases[] = {
        {"horizontal from the left",
         M::Horizontal,
         vk::Image::Left,
         0.25f,
         {{180, 480, true}, {240, 480, false}}},
        {"horizontal from the right",
         M::Horizontal,
         vk::Image::Right,
         0.25f,
         {{360, 480, true}, {300, 480, false}}},
        {"vertical from the bottom",
         M::Vertical,
         vk::Image::Bottom,
         0.25f,
         {{270, 570, true}, {270, 520, false}}},
        {"vertical from the top", M::Vertical, vk::Image::Top, 0.25f, {{270, 390, true}, {270, 440, false}}},
        // From 12 o'clock clockwise, a quarter: the upper-right quadrant only.
        {"radial quarter from the top",
         M::Radial360,
         2,
         0.25f,
         {{330, 420, true}, {210, 420, false}, {330, 540, false}, {210, 540, false}}},
        {"radial three quarters",
         M::Radial360,
         2,
         0.75f,
         {{330, 420, true}, {330, 540, true}, {210, 540, true}, {210, 420, false}}},
        {"empty", M::Horizontal, 0, 0, {{270, 480, false}}},
    };
    Solid(Rect("Background", nullptr, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}}), kBackground);
    auto* img = Solid(Rect("Ring", nullptr, {.size = {400, 400}}), kFill);
    img->type = vk::Image::Type::Filled;
    // One image serves all cases, so each sets method, origin and amount. A quarter of the
    // 200-pixel square is 50 pixels: from the left it fills 170 to 220, which takes in the probe
    // at 180 and not the one at 240.
    for (auto& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->SetFillAmount(c.amount);
        Render();
        for (auto& p : c.probes)
            EXPECT_TRUE(Near(P(p.x, p.y), p.filled ? kFill : kBackground))
                << c.name << " at " << p.x << "," << p.y << ": " << P(p.x, p.y);
    }
    // Amounts above 1 are clamped, not kept.
    img->SetFillAmount(7);
    EXPECT_EQ(img->fillAmount(), 1);
}

// A countdown ring: a filled ring drawn over a track of the same picture shows its own colour
// wherever it is filled, whatever the amount.
TEST_F(GuiRenderTest, ARadialFillOverItsTrackShowsAtEveryAmount) {
    Solid(Rect("Background", nullptr, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}}), kBackground);
    // Both images share one sprite, so the fill lies exactly over the track and a probe shows one
    // colour or the other.
    auto ring = vk::ProceduralArt::Ring(400, 30);
    auto* track = Solid(Rect("Track", nullptr, {.size = {400, 400}}), kHeader);
    track->sprite = ring;
    auto* fill = Solid(Rect("Fill", nullptr, {.size = {400, 400}}), kFill);
    fill->sprite = ring;
    fill->type = vk::Image::Type::Filled;
    fill->fillMethod = vk::Image::FillMethod::Radial360;
    fill->fillOrigin = 2;
    // On the ring's stroke (radius 100 less half the 15-pixel stroke): right, bottom, left, up.
    struct Probe {
        int x, y;
        // The probe's clockwise angle from the top, as a part of the full turn. The last one is up
        // and to the left, so 315 / 360 = 0.875.
        float from;  // the fill covers this probe once the amount is above this
    } probes[] = {{362, 480, 0.25f}, {270, 572, 0.5f}, {178, 480, 0.75f}, {200, 411, 0.875f}};
    // 0.88 is the tight case: the fill ends at 316.8 degrees, barely past the last probe at 315.
    // At 0.3 only the right-hand probe is still covered.
    for (float amount : {1.0f, 0.99f, 0.9f, 0.88f, 0.8f, 0.6f, 0.3f}) {
        fill->SetFillAmount(amount);
        Render();
        for (auto& p : probes)
            EXPECT_TRUE(Near(P(p.x, p.y), amount > p.from ? kFill : kHeader, 40))
                << "amount " << amount << " at " << p.x << "," << p.y << ": " << P(p.x, p.y);
    }
}

TEST_F(GuiRenderTest, MaskClipsOnlyWhileEnabledAndGroupsFade) {
    Solid(Rect("Background", nullptr, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}}), 0x000000);
    auto* view = Rect("View", nullptr, {.size = {400, 400}});
    auto* mask = With<vk::RectMask>(view);
    // The strip reaches from x = 20 to 520, while the masked view ends at 370. The point at 450 is
    // therefore inside the strip and outside the view, and the mask alone decides its colour.
    auto* wide = Rect("Wide", view->gameObject(), {.size = {1000, 100}});
    Solid(wide, 0xFFFFFF);
    Render();
    EXPECT_TRUE(Near(P(270, 480), 0xFFFFFF));
    EXPECT_TRUE(Near(P(450, 480), 0x000000)) << "outside the mask";
    mask->SetEnabled(false);
    Render();
    EXPECT_TRUE(Near(P(450, 480), 0xFFFFFF)) << "mask off";

    // The group sits on the parent and the image on its child, so this shows that alpha passes
    // down the tree. Half of white over black is 127.5 a channel, close to 0x80.
    auto* group = With<vk::CanvasGroup>(view);
    group->alpha = 0.5f;
    Render();
    EXPECT_TRUE(Near(P(270, 480), 0x808080, 8)) << P(270, 480);
    group->alpha = 0;
    Render();
    EXPECT_TRUE(Near(P(270, 480), 0x000000));
}

TEST_F(GuiRenderTest, RawImageShowsPngBytesAndKeepsItsPictureOnBadBytes) {
    // A 2x2 PNG, red on the left and blue on the right, made through SDL.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 1, 2}, right{1, 0, 1, 2};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    auto path = ArtifactDir() / "raw_image_source.png";
    ASSERT_EQ(IMG_SavePNG(s, path.string().c_str()), 0);
    SDL_FreeSurface(s);
    // LoadPNG takes bytes in memory, so the saved file is read back whole; binary mode and append
    // with a count keep zero bytes intact.
    std::string bytes;
    {
        std::FILE* f = std::fopen(path.string().c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    auto* raw = With<vk::RawImage>(Rect("Avatar", nullptr, {.size = {400, 200}}));
    ASSERT_TRUE(raw->LoadPNG(bytes.data(), bytes.size()));
    // Set after loading, which supplies the texture. Stretched to 200 pixels, a smoothed 2x2
    // picture would blend red into blue; unsmoothed, the colours meet sharply at x = 270.
    raw->texture->smooth = false;
    Render();
    EXPECT_TRUE(Near(P(200, 480), 0xFF0000)) << P(200, 480);
    EXPECT_TRUE(Near(P(340, 480), 0x0000FF)) << P(340, 480);
    // 13 is the length of the string without its terminator. The failed load must return false and
    // leave the earlier texture in place, which the next picture confirms.
    EXPECT_FALSE(raw->LoadPNG("not a picture", 13));
    Render();
    EXPECT_TRUE(Near(P(200, 480), 0xFF0000));
}

TEST_F(GuiRenderTest, FocusedInputFieldShowsABlinkingCaretAfterItsText) {
    Solid(Rect("Background", nullptr, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}}), 0xFFFFFF);
    auto* box = Rect("Name", nullptr, {.size = {800, 100}});  // pixels 70..470 x 455..505
    auto* field = With<vk::InputField>(box);
    // The field shows its text through this label, which is also the one measured below.
    field->textComponent = Label(box, "", 60, 0x000000, vk::TextAnchor::MiddleLeft);
    field->caretColor = Color::Hex(0xFF0000);
    field->caretBlinkRate = 1;
    field->ActivateInputField();
    field->ProcessText("Ann");
    Render();
    // The label starts at the box's left edge, pixel 70. A width of 100 units would put the end of
    // the text at 70 + 50 = 120.
    float textEnd = 70 + field->textComponent->MeasureWidth("Ann") / 2;  // canvas units to pixels
    // The caret may start within a few pixels of the measured end. The next check ends one pixel
    // short of this box, so together they place it after the text.
    EXPECT_TRUE(Any(static_cast<int>(textEnd) - 3, 460, static_cast<int>(textEnd) + 5, 500, 0xFF0000, 60));
    EXPECT_FALSE(Any(70, 455, static_cast<int>(textEnd) - 4, 505, 0xFF0000, 60)) << "only after the text";
    Frames(36);  // half a blink later it is off
    Render();
    EXPECT_FALSE(Any(70, 455, 470, 505, 0xFF0000, 60));
    field->DeactivateInputField();
    // The caret was already off in the last picture, so an immediate check would show nothing.
    // Frames pass first, to catch a blink that kept running.
    Frames(30);
    Render();
    EXPECT_FALSE(Any(70, 455, 470, 505, 0xFF0000, 60));
}

TEST_F(GuiRenderTest, RenderedStringsAreCachedUntilTheTextChangesOrIsMarkedDirty) {
    auto* t = Label(Rect("Box", nullptr, {.size = {800, 200}}), "Score 10", 60, 0xFFFFFF,
                    vk::TextAnchor::MiddleCenter);
    Render();
    // A running total for all labels, so the test compares differences. It is read after the first
    // Render, when this label has its texture.
    long built = vk::Text::texturesBuilt();
    t->color = Color::Hex(0xFF0000);  // a tint needs no new texture
    Render();
    Render();
    EXPECT_EQ(vk::Text::texturesBuilt(), built);
    EXPECT_TRUE(Any(150, 440, 390, 520, 0xFF0000));
    t->text = "Score 11";
    Render();
    EXPECT_EQ(vk::Text::texturesBuilt(), built + 1);
    // The string is the same, but marking it dirty still forces one new texture, and the Render
    // that makes it clears the mark.
    t->SetAllDirty();
    Render();
    EXPECT_EQ(vk::Text::texturesBuilt(), built + 2);
    EXPECT_FALSE(t->dirty());

    // A second label with the same string and shape draws from the same texture.
    auto* twin = Label(Rect("Twin", nullptr, {.pos = {0, 300}, .size = {800, 200}}), "Score 11", 60, 0x00FF00,
                       vk::TextAnchor::MiddleCenter);
    Render();
    EXPECT_EQ(vk::Text::texturesBuilt(), built + 2);
    EXPECT_TRUE(Any(150, 290, 390, 370, 0x00FF00)) << twin->text;
}

TEST_F(GuiRenderTest, AGlyphLabelShowsANewNumberFromTheDigitsItHasDrawn) {
    auto* box = Rect("Box", nullptr, {.size = {800, 200}});
    // The first string holds all ten digits, so the numbers that follow can be put together
    // without a new texture.
    auto* t = Label(box, "0123456789", 60, 0xFFFFFF, vk::TextAnchor::MiddleCenter);
    t->glyphCache = true;
    Render();
    long built = vk::Text::texturesBuilt();
    EXPECT_TRUE(Any(150, 440, 390, 520, 0xFFFFFF));
    for (const char* n : {"1234", "98765", "20", "7"}) {
        t->text = n;
        Render();
    }
    EXPECT_EQ(vk::Text::texturesBuilt(), built);
    // Centred as a whole: the short number stands in the middle of its box.
    EXPECT_TRUE(Any(260, 440, 280, 520, 0xFFFFFF));
    // The last number was "7", one narrow digit around x = 270. Ink this far left would be a
    // leftover of a longer number or text that is not centred.
    EXPECT_FALSE(Any(150, 440, 240, 520, 0xFFFFFF));
    t->text = "X";  // a glyph not seen yet is drawn once, then shared
    Render();
    // Taken again after the "X", whose own texture is not what is being tested; "X7" must then add
    // nothing.
    built = vk::Text::texturesBuilt();
    t->text = "X7";
    Render();
    EXPECT_EQ(vk::Text::texturesBuilt(), built);
    // Tinted and faded, it draws from the same pictures: this renderer tints as it copies.
    t->color = Color(1, 0.75f, 0.25f, 0.6f);
    Render();
    EXPECT_EQ(vk::Text::texturesBuilt(), built);
    // A number's first digit brings the others: a new size's "5", then every digit, one batch.
    t->fontSize = 52;
    t->text = "5";
    Render();
    // Glyph pictures belong to a font size, so 52 starts from nothing: ten textures for one "5",
    // and none for the other digits afterwards.
    EXPECT_EQ(vk::Text::texturesBuilt(), built + 10);
    t->text = "9876043210";
    Render();
    EXPECT_EQ(vk::Text::texturesBuilt(), built + 10);
}

TEST_F(GuiRenderTest, AGlyphLabelLooksLikeTheSameLineDrawnWhole) {
    // Kerned pairs, a negative bearing, accents, bold and italic, each alignment's offset;
    // white, tinted and see-through (each kind of draw has pictures of its own where SDL's
    // software blitter draws them).
    struct Case {
        const char* text;
        vk::FontStyle style;
        vk::TextAnchor anchor;
        int size;
        Color color = Color::White();
    } cases[] = {
        {"A rather long song name number 17", vk::FontStyle::Bold, vk::TextAnchor::MiddleLeft, 44},
        {"AVATAR To Wa Ty, yj", vk::FontStyle::Normal, vk::TextAnchor::MiddleCenter, 60},
        {"Été à Noël", vk::FontStyle::Italic, vk::TextAnchor::UpperRight, 50},
        {"jump Composer 12", vk::FontStyle::BoldAndItalic, vk::TextAnchor::LowerLeft, 37},
        {"1,250", vk::FontStyle::Bold, vk::TextAnchor::MiddleCenter, 48},
        {"1,250 To Wa", vk::FontStyle::Bold, vk::TextAnchor::MiddleCenter, 48, Color::Hex(0xFFC040)},
        {"1,250 To Wa", vk::FontStyle::Bold, vk::TextAnchor::MiddleCenter, 48, Color(1, 1, 1, 0.6f)},
        {"1,250 To Wa", vk::FontStyle::Bold, vk::TextAnchor::MiddleCenter, 48, Color(1, 0.75f, 0.25f, 0.6f)},
        // A combining accent and a soft hyphen are placed by shaping: drawn whole.
        {"Cafe\u0301 co\u00adop", vk::FontStyle::Normal, vk::TextAnchor::MiddleLeft, 56},
    };
    auto* box = Rect("Box", nullptr, {.pos = {0, 0}, .size = {1000, 200}});
    auto* t = Label(box, "", 40, 0xFFFFFF, vk::TextAnchor::MiddleLeft);
    for (const auto& c : cases) {
        t->text = c.text;
        t->fontStyle = c.style;
        t->alignment = c.anchor;
        t->fontSize = c.size;
        t->color = c.color;
        // The line drawn whole is the reference, so it is rendered first.
        t->glyphCache = false;
        Render();
        // The next Render frees shot, so the reference has to be a copy.
        SDL_Surface* whole = SDL_DuplicateSurface(shot);
        t->glyphCache = true;
        long built = vk::Text::texturesBuilt();
        Render();
        int differ = 0, worst = 0, ink = 0;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 540; ++x) {
                Px g = P(x, y);
                // P reads only shot, so the two surfaces trade places for one call. The swap back
                // matters: Render and the destructor free whatever shot points to, and the copy is
                // freed separately below.
                std::swap(shot, whole);
                Px w = P(x, y);
                std::swap(shot, whole);
                int d = std::max({std::abs(g.r - w.r), std::abs(g.g - w.g), std::abs(g.b - w.b)});
                // Counts bright pixels of the reference, so that two blank pictures cannot pass as
                // equal. Red will do, because each colour in the table has full red; at an alpha
                // of 0.6 over black it is still 153.
                ink += w.r > 128;
                worst = std::max(worst, d);
                // Differences up to 8 a channel are let through as blending noise. One pixel
                // beyond that fails the case, and worst tells by how much.
                differ += d > 8;
            }
        SDL_FreeSurface(whole);
        EXPECT_GT(ink, 100) << c.text;
        // Glyphs that touch could blend where the whole line merges their coverage: faint at most.
        EXPECT_EQ(differ, 0) << c.text << " worst " << worst;
        // Drawn again, it takes no new picture.
        t->text = std::string(c.text) + " ";
        Render();
        // At most a picture a character, and the other digits with a number's first.
        EXPECT_LE(vk::Text::texturesBuilt() - built, static_cast<long>(std::strlen(c.text)) + 9) << c.text;
        built = vk::Text::texturesBuilt();
        // Back to the original string, for which no further texture may be made.
        t->text = c.text;
        Render();
        EXPECT_EQ(vk::Text::texturesBuilt(), built) << c.text;
    }
}

TEST_F(GuiRenderTest, EveryChangeToWhatShapesALabelRendersItAgainOnce) {
    auto* box = Rect("Box", nullptr, {.size = {800, 200}});
    auto* t = Label(box, "Level 3 cleared", 48, 0xFFFFFF, vk::TextAnchor::UpperLeft);
    Render();
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer. Each gets both the
        // label and its box, though it changes only one of them.
        void (*change)(vk::Text&, vk::RectTransform&);
    } cases[] = {
        {"text", [](vk::Text& l, vk::RectTransform&) { l.text = "Level 4 cleared"; }},
        {"font size", [](vk::Text& l, vk::RectTransform&) { l.fontSize = 52; }},
        {"font style", [](vk::Text& l, vk::RectTransform&) { l.fontStyle = vk::FontStyle::Bold; }},
        {"alignment", [](vk::Text& l, vk::RectTransform&) { l.alignment = vk::TextAnchor::MiddleRight; }},
        {"line spacing", [](vk::Text& l, vk::RectTransform&) { l.lineSpacing = 1.5f; }},
        {"markup", [](vk::Text& l, vk::RectTransform&) { l.supportRichText = false; }},
        {"wrapping",
         [](vk::Text& l, vk::RectTransform&) { l.horizontalOverflow = vk::HorizontalWrapMode::Overflow; }},
        {"truncation",
         [](vk::Text& l, vk::RectTransform&) { l.verticalOverflow = vk::VerticalWrapMode::Overflow; }},
        {"box width",
         [](vk::Text&, vk::RectTransform& r) {
             // Only the width differs from the starting 800x200.
             r.SetSizeDelta({700, 200});
         }},
        {"box height",
         [](vk::Text&, vk::RectTransform& r) {
             // Keeps the 700 left by the case before, so the height alone changes. The cases share
             // one label and build on each other, so their order matters.
             r.SetSizeDelta({700, 150});
         }},
    };
    for (auto& c : cases) {
        // Read anew for each case, since the total keeps growing. Exactly one more is expected:
        // none would mean a stale picture, and two a wasted render.
        long built = vk::Text::texturesBuilt();
        c.change(*t, *box);
        Render();
        EXPECT_EQ(vk::Text::texturesBuilt(), built + 1) << c.what;
        // Nothing changes before this second frame, so a rise here would mean that the label is
        // rendered again on every frame.
        Render();
        EXPECT_EQ(vk::Text::texturesBuilt(), built + 1) << c.what << ": unchanged on the next frame";
    }
}

}  // namespace
