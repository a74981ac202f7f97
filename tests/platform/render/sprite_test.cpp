/*
 * Checks drawn sprites by rendering small scenes offscreen and reading single pixels back. A
 * shared fixture owns the renderer, camera, white texture and last screenshot; tests add coloured
 * sprites, run a frame, then compare pixels just inside or outside the expected edges. World y
 * points up and pixel y down, so world (x, y) lands on pixel (50 + 10x, 100 - 10y). Draw order is
 * also read directly as a list, and material values are tested without a scene.
 */
#include "platform/render/sprite.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/render/display.hpp"
#include "render_test_util.hpp"
#include "support/test_support.hpp"

using rendertest::At;
using rendertest::Near;
using rendertest::Px;

namespace {

// With all four channels at 255 the texture is opaque white, so a sprite's own colour reaches the
// screen unchanged.
vk::TexturePtr White(int n = 4) {
    std::vector<std::uint8_t> px(n * n * 4, 255);
    return vk::Texture::FromRGBA(n, n, px.data());
}

// A 100 x 200 screen seen by a camera of size 10 at the origin: one world
// unit is 10 pixels, world (0, 0) is pixel (50, 100).
class SpriteScene : public vktest::EngineTest {
  protected:
    SpriteScene() {
        vk::Display::SetSize(100, 200);
        renderer = vk::Renderer::CreateOffscreen(100, 200);
        camGo = vk::CreateObject("Camera");
        camGo->transform.SetPosition({0, 0, -10});
        cam = camGo->AddComponent<vk::Camera>();
        cam->orthographicSize = 10;
        vk::Sprites::InstallPass(*renderer);
    }
    // The display size outlives the fixture, so it is set again here for whatever test runs next.
    // The last screenshot belongs to the fixture and is freed here, or in Render when a new one
    // replaces it.
    ~SpriteScene() override {
        if (shot) SDL_FreeSurface(shot);
        vk::Display::SetSize(540, 960);
    }
    vk::SpriteRenderer* Add(const char* name, vk::Vec2 pos, vk::Color color, int order = 0,
                            vk::GameObject* parent = nullptr) {
        auto* go = vk::CreateObject(name, parent);
        go->transform.SetPosition(pos);
        auto* sr = go->AddComponent<vk::SpriteRenderer>();
        sr->sprite = vk::MakeSprite(tex, {0.5f, 0.5f}, 1);  // 4 x 4 units
        sr->color = color;
        sr->sortingOrder = order;
        return sr;
    }
    // Can be called repeatedly in one test. Pixels must be read after it, since P looks only at
    // the latest screenshot, which is null until the first call.
    void Render() {
        Frame();
        renderer->RenderFrame();
        if (shot) SDL_FreeSurface(shot);
        shot = renderer->ReadPixels();
    }
    Px P(int x, int y) { return At(shot, x, y); }

    vk::TexturePtr tex = White();
    std::unique_ptr<vk::Renderer> renderer;
    vk::GameObject* camGo;
    vk::Camera* cam;
    SDL_Surface* shot = nullptr;
};

const Px kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

TEST_F(SpriteScene, SavedPngHasTheSpritesColoursAtTheirPlaces) {
    Add("Red", {-3, 5}, vk::Color(1, 0, 0));               // pixels 0..40 x 30..70
    Add("Green", {3, -5}, vk::Color(0, 1, 0));             // pixels 60..100 x 130..170
    auto* blue = Add("Blue", {0, 0}, vk::Color(0, 0, 1));  // pixels 30..70 x 80..120
    // Half-transparent blue over the black background gives 255 * 0.5, about 128, which the probe
    // at (50, 100) expects.
    blue->SetAlpha(0.5f);
    cam->backgroundColor = vk::Color(0, 0, 0);
    Frame();
    renderer->RenderFrame();
    vktest::TempDir dir;
    std::string path = dir.str() + "/scene.png";
    ASSERT_TRUE(renderer->SavePNG(path));
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(png->w, 100);
    ASSERT_EQ(png->h, 200);
    // Probes sit about 2 pixels from an edge to catch small shifts: red ends at x = 40, so 38 is
    // red and 42 is black. Green starts at y = 130, so (75, 128) is still black.
    struct Expect {
        int x, y;
        Px colour;
    } expects[] = {
        {20, 50, kRed},    {2, 32, kRed},     {38, 68, kRed},
        {42, 50, kBlack},  {20, 72, kBlack},  {75, 150, kGreen},
        {98, 168, kGreen}, {75, 128, kBlack}, {50, 100, {0, 0, 128, 255}},
        {28, 100, kBlack}, {5, 195, kBlack},
    };
    for (auto e : expects)
        EXPECT_TRUE(Near(At(png, e.x, e.y), e.colour)) << e.x << "," << e.y << " " << At(png, e.x, e.y);
    SDL_FreeSurface(png);
}

TEST_F(SpriteScene, SortingOrderThenHierarchyDecideWhatIsOnTop) {
    // Same place: a higher sorting order wins whatever the hierarchy says;
    // with equal orders the later object in the hierarchy is drawn above.
    auto* parent = Add("A", {0, 0}, vk::Color(1, 0, 0), 5);
    // B is a child of A and so comes later in the hierarchy, yet order 5 beats 0 and A must cover
    // it.
    Add("B", {0, 0}, vk::Color(0, 1, 0), 0, parent->gameObject());
    Add("C", {6, 0}, vk::Color(0, 1, 0), 1);
    Add("D", {6, 0}, vk::Color(0, 0, 1), 1);
    Render();
    EXPECT_EQ(P(50, 100), kRed);
    EXPECT_EQ(P(95, 100), kBlue);  // world x 6: pixels 90..130, on screen to 100
    std::vector<vk::SpriteRenderer*> order;
    vk::SpriteRenderer::CollectInDrawOrder(order);
    // Stops the test here on a wrong count, because the lines below index four entries.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0]->name(), "B");
    EXPECT_EQ(order[1]->name(), "C");
    EXPECT_EQ(order[2]->name(), "D");
    EXPECT_EQ(order[3]->name(), "A");
}

// Equal orders must keep creation order: b before d at -2, c before h at 0, a before e at 3. The
// two int limits catch a comparison done by subtraction, whose result would overflow.
TEST_F(SpriteScene, DrawOrderKeepsHierarchyAmongEqualOrdersAcrossTheWholeRange) {
    struct Case {
        const char* name;
        int order;
    } cases[] = {{"a", 3},  {"b", -2}, {"c", 0}, {"d", -2}, {"e", 3},
                 {"f", std::numeric_limits<int>::min()}, {"g", std::numeric_limits<int>::max()}, {"h", 0}};
    for (const auto& c : cases) Add(c.name, {0, 0}, vk::Color(1, 1, 1), c.order);
    std::vector<vk::SpriteRenderer*> order;
    vk::SpriteRenderer::CollectInDrawOrder(order);
    std::vector<std::string> names;
    for (auto* s : order) names.push_back(s->name());
    EXPECT_EQ(names, (std::vector<std::string>{"f", "b", "d", "c", "h", "a", "e", "g"}));
}

// Covers three separate ways to hide a sprite: inactive object, disabled component and zero alpha.
// Each probe lies inside the area its sprite would fill, so black means nothing was drawn there.
TEST_F(SpriteScene, HiddenAndDisabledRenderersAreNotDrawn) {
    auto* a = Add("A", {-3, 5}, vk::Color(1, 0, 0));
    auto* b = Add("B", {3, 5}, vk::Color(1, 0, 0));
    auto* c = Add("C", {-3, -5}, vk::Color(1, 0, 0));
    a->gameObject()->SetActive(false);
    b->SetEnabled(false);
    c->SetAlpha(0);
    Render();
    EXPECT_EQ(P(30, 50), kBlack);
    EXPECT_EQ(P(80, 50), kBlack);
    EXPECT_EQ(P(30, 150), kBlack);
}

TEST_F(SpriteScene, DrawnSizeReadsBackAsSetAndIsWhatIsDrawn) {
    auto* sr = Add("Tile", {0, -10}, vk::Color(1, 0, 0));
    EXPECT_EQ(sr->size(), (vk::Vec2{4, 4}));  // natural until set
    // With this pivot the sprite grows upwards from its position, world y -10, which is the bottom
    // edge of the screen.
    sr->sprite->pivot = {0.5f, 0};            // bottom centre, like a tile
    sr->drawMode = vk::SpriteDrawMode::Sliced;
    const vk::Vec2 sizes[] = {{2, 12.5f}, {0.001f, 0.001f}, {0, 0}, {6, 3}};
    for (auto s : sizes) {
        sr->SetSize(s);
        EXPECT_EQ(sr->size(), s);
    }
    sr->SetSize({2, 12});  // pixels 40..60 wide, 200 up to 80
    Render();
    EXPECT_EQ(P(50, 199), kRed);
    EXPECT_EQ(P(50, 82), kRed);
    EXPECT_EQ(P(50, 78), kBlack);
    EXPECT_EQ(P(38, 150), kBlack);
    EXPECT_EQ(P(41, 150), kRed);
    // Bounds are relative to the pivot and leave out the object's position: x starts at -0.5 * 2 =
    // -1 and y at 0, followed by width and height.
    vk::Rect b = sr->localBounds();
    EXPECT_EQ(b, (vk::Rect{-1, 0, 2, 12}));
}

TEST_F(SpriteScene, SlicedSpriteKeepsItsBordersWhenStretched) {
    // 6x6 texels: a 2-texel green frame around red; 1 texel = 1 unit = 10 px.
    std::vector<std::uint8_t> px(6 * 6 * 4);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            bool frame = x < 2 || x >= 4 || y < 2 || y >= 4;
            // The buffer starts zeroed, so setting one channel, green for the frame or red inside,
            // plus alpha gives a pure opaque colour.
            px[(y * 6 + x) * 4 + (frame ? 1 : 0)] = 255;
            px[(y * 6 + x) * 4 + 3] = 255;
        }
    auto framed = vk::Texture::FromRGBA(6, 6, px.data());
    framed->smooth = false;
    auto* sr = Add("Frame", {0, 0}, vk::Color::White());
    sr->sprite = vk::MakeSprite(framed, {0.5f, 0.5f}, 1, {2, 2, 2, 2});
    sr->drawMode = vk::SpriteDrawMode::Sliced;
    // Plain stretching would widen the left border to 2 * 10 / 6 units, about 33 pixels, and turn
    // the probe at x = 25 green. Likewise the top border would reach about y = 73 and cover the
    // probe at y = 45.
    sr->SetSize({10, 16});  // pixels 0..100 x 20..180; borders 20 px
    Render();
    EXPECT_EQ(P(10, 100), kGreen);
    EXPECT_EQ(P(25, 100), kRed);
    EXPECT_EQ(P(50, 30), kGreen);
    EXPECT_EQ(P(50, 45), kRed);
}

TEST_F(SpriteScene, RadialArcMaterialHidesTheRunOutPart) {
    auto ring = std::make_shared<vk::Material>(vk::Shading::RadialArc, "Arc");
    auto* sr = Add("Ring", {0, 0}, vk::Color(0, 1, 0));
    sr->sharedMaterial = ring;
    sr->SetSize({8, 8});  // pixels 10..90 x 60..140
    // The hidden part grows clockwise from the top: 90 removes the upper right quarter, 270 leaves
    // only the upper left, and 360 removes everything. Probes lie on the diagonals, well away from
    // the cut edges at these angles.
    struct Case {
        float arc;
        Px upperRight, upperLeft, lowerLeft;
    } cases[] = {
        {0, kGreen, kGreen, kGreen},
        {90, kBlack, kGreen, kGreen},
        {270, kBlack, kGreen, kBlack},
        {360, kBlack, kBlack, kBlack},
    };
    for (auto c : cases) {
        // The renderer holds this same material, so changing the value here affects the next
        // Render without touching the sprite.
        ring->SetFloat("_Arc2", c.arc);
        Render();
        EXPECT_EQ(P(70, 80), c.upperRight) << c.arc;
        EXPECT_EQ(P(30, 80), c.upperLeft) << c.arc;
        EXPECT_EQ(P(30, 120), c.lowerLeft) << c.arc;
    }
}

TEST(MaterialTest, NamedFloatsAndSharing) {
    auto m = std::make_shared<vk::Material>(vk::Shading::RadialArc);
    EXPECT_FALSE(m->HasFloat("_Arc2"));
    // A value that was never set reads as 0, so only HasFloat tells it apart from a stored 0.
    EXPECT_EQ(m->GetFloat("_Arc2"), 0);
    m->SetFloat("_Arc2", 123.5f);
    EXPECT_TRUE(m->HasFloat("_Arc2"));
    EXPECT_EQ(m->GetFloat("_Arc2"), 123.5f);
    vk::SpriteRenderer a, b;
    // Both renderers point to one material, so a write through a is seen through b.
    a.sharedMaterial = b.sharedMaterial = m;
    a.sharedMaterial->SetFloat("_Arc2", 10);
    EXPECT_EQ(b.sharedMaterial->GetFloat("_Arc2"), 10);
    // A new renderer already has a material, with plain shading, before one is assigned.
    EXPECT_EQ(vk::SpriteRenderer().sharedMaterial->shading(), vk::Shading::Plain);
}

}  // namespace
