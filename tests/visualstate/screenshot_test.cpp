// What a player sees of one button switched through its three looks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/graphic.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/procedural_art.hpp"
#include "platform/render/renderer.hpp"
#include "support/test_support.hpp"
#include "visualstate/vs_builder.hpp"

namespace {

// Each colour is packed as 0xRRGGBB, the order in which Near unpacks it. Accent, accent dark and
// muted are the pill in its three states, ground is the backdrop, and paper is used for both the
// label and the lock.
constexpr unsigned kGround = 0xF9F6EF, kAccent = 0x3F8BF4, kAccentDark = 0x2469DD, kMuted = 0x7A8CA9,
                   kPaper = 0xE7E7E8;

struct Px {
    int r, g, b;
};
// Compares channel by channel, because blending and edge smoothing shift values a little. With the
// default of 8, kAccent (63, 139, 244) accepts red from 55 to 71, so kAccentDark with red 36
// cannot pass for it.
bool Near(Px p, unsigned rgb, int tol = 8) {
    int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    return std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol;
}

// Puts the pictures beside the test executable, whatever directory the test is started from. The
// error_code overload makes a failed read_symlink set ec instead of throwing, and the current
// directory is used then.
std::filesystem::path ArtifactDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "test_artifacts";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// Sizes and offsets are in canvas units, which this window shows at half scale. The lock, 96 wide
// at x = -220, lands as 48 pixels centred on x = 270 - 110 = 160.
vk::RectTransform* Place(vk::GameObject* go, vk::Vec2 size, vk::Vec2 pos = {0, 0}) {
    auto* rt = vk::RectTransform::Ensure(go);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

class ButtonLooksTest : public vktest::EngineTest {
  protected:
    ButtonLooksTest() {
        // The helper pointer is static and outlives a fixture, so it is cleared here and in the
        // destructor. Otherwise one test could reach a driver belonging to the engine of the test
        // before.
        vs::VisualStateHelper::instance = nullptr;
        // Must match the renderer's size below, since the tests turn layout positions directly
        // into pixel positions.
        vk::Canvas::SetScreenSize({540, 960});
        renderer = vk::Renderer::CreateOffscreen(540, 960);
        renderer->clearColor = vk::Color::Hex(0x000000);
        gui = std::make_unique<vk::GuiLayer>(*renderer);
        vk::ActivationBatch batch;
        auto* canvasObject = vk::CreateObject("Canvas");
        vk::RectTransform::Ensure(canvasObject);
        canvasObject->AddComponent<vk::Canvas>();
        auto* ground = vk::CreateObject("Ground", canvasObject);
        auto* grt = vk::RectTransform::Ensure(ground);
        // Anchors in opposite corners with no extra size stretch the ground over the whole canvas,
        // so pixels outside the pill read kGround and not the black clear colour.
        grt->SetAnchors({0, 0}, {1, 1});
        grt->SetSizeDelta({0, 0});
        ground->AddComponent<vk::Image>()->color = vk::Color::Hex(kGround);

        // The button: a pill, its label, and a lock shown only when locked.
        button = vk::CreateObject("PlayButton", canvasObject);
        Place(button, {640, 180});
        auto* bg = button->AddComponent<vk::Image>();
        // A radius of 90 is half the height of 180, which makes both ends half circles.
        bg->sprite = vk::ProceduralArt::RoundedRect(640, 180, 90);
        bg->type = vk::Image::Type::Sliced;
        button->AddComponent<vk::Button>();
        auto* label = vk::CreateObject("Label", button);
        auto* lrt = Place(label, {560, 160});
        (void)lrt;
        auto* text = label->AddComponent<vk::Text>();
        text->text = "Play";
        text->fontSize = 72;
        text->fontStyle = vk::FontStyle::Bold;
        text->alignment = vk::TextAnchor::MiddleCenter;
        text->color = vk::Color::Hex(kPaper);
        auto* lock = vk::CreateObject("Lock", button);
        Place(lock, {96, 96}, {-220, 0});
        auto* icon = lock->AddComponent<vk::Image>();
        icon->sprite = vk::ProceduralArt::Icon(vk::ShapeKind::Lock, 96);
        icon->color = vk::Color::Hex(kPaper);
    }
    ~ButtonLooksTest() override {
        // The layer was built on the renderer, so it has to go while the renderer still exists.
        gui.reset();
        if (shot) SDL_FreeSurface(shot);
        vs::VisualStateHelper::instance = nullptr;
    }

    // Keeps the newest picture in shot, which P and Count read, and frees the one before. It
    // returns void because ASSERT_NE can only be used in such a function.
    void Render(const char* file) {
        renderer->RenderFrame();
        renderer->SavePNG((ArtifactDir() / file).string());
        if (shot) SDL_FreeSurface(shot);
        shot = renderer->ReadPixels();
        ASSERT_NE(shot, nullptr);
    }
    // Copies just the bytes of one pixel into a zeroed integer, which copes with any pixel size up
    // to four bytes and any alignment. The coordinates are not checked and must lie inside the
    // picture.
    Px P(int x, int y) const {
        const auto* row = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch;
        Uint32 v = 0;
        std::memcpy(&v, row + x * shot->format->BytesPerPixel, shot->format->BytesPerPixel);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, shot->format, &r, &g, &b, &a);
        return {r, g, b};
    }
    // The right and bottom edges are excluded. At the default tolerance of 24 the ground also
    // counts as paper (they differ by 18, 15 and 7), so a rectangle searched for paper must stay
    // within the pill.
    int Count(int x0, int y0, int x1, int y1, unsigned rgb, int tol = 24) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Near(P(x, y), rgb, tol);
        return n;
    }

    std::unique_ptr<vk::Renderer> renderer;
    std::unique_ptr<vk::GuiLayer> gui;
    SDL_Surface* shot = nullptr;
    vk::GameObject* button = nullptr;
};

TEST_F(ButtonLooksTest, NormalPressedAndDisabled) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    // Each Member row names a child path (empty for the button itself), a component, a property
    // and one value per state, in the order given to States.
    vs::VisualState* looks =
        vs::VisualStateBuilder(button)
            .States({"Normal", "Pressed", "Disabled"})
            .Transition(0.12f)
            .Member("", "Image", "m_Color",
                    {vk::Color::Hex(kAccent), vk::Color::Hex(kAccentDark), vk::Color::Hex(kMuted)})
            .Member("", "RectTransform", "m_LocalScale",
                    {vk::Vec3{1, 1, 1}, vk::Vec3{0.9f, 0.9f, 1}, vk::Vec3{1, 1, 1}})
            .Member("Label", "Text", "text", {std::string("Play"), std::string("Play"), std::string("Locked")})
            .Member("Lock", "GameObject", "m_IsActive", {false, false, true})
            .Member("", "Button", "interactable", {true, true, false})
            .Build();
    auto* btn = button->GetComponent<vk::Button>();
    Frame();

    // The 640 x 180 pill sits at the middle of the 540 x 960 window: 320 x 90 pixels.
    Render("visual_state_button_normal.png");
    EXPECT_TRUE(Near(P(270, 480 - 38), kAccent)) << "pill";
    EXPECT_TRUE(Near(P(270 - 150, 480), kAccent)) << "near its left end";
    EXPECT_TRUE(Near(P(270, 400), kGround)) << "ground above";
    EXPECT_GT(Count(200, 450, 340, 510, kPaper), 80) << "label";
    EXPECT_EQ(Count(140, 460, 180, 500, kPaper), 0) << "no lock";
    EXPECT_TRUE(btn->interactable);

    looks->SetState("Pressed");
    Frames(3, 0.03);  // part way
    Render("visual_state_button_pressing.png");
    // The third step blends at 0.06 of 0.12 seconds, so red is near 50, clear of both 63 and 36
    // even with the tight tolerance of 4.
    Px mid = P(270, 480 - 30);
    EXPECT_FALSE(Near(mid, kAccent, 4));
    EXPECT_FALSE(Near(mid, kAccentDark, 4));
    EXPECT_TRUE(looks->isTweening);
    Frames(10, 0.03);
    EXPECT_FALSE(looks->isTweening);
    Render("visual_state_button_pressed.png");
    EXPECT_TRUE(Near(P(270, 480 - 30), kAccentDark)) << "darker";
    // At scale 0.9 the pill is 288 pixels wide and starts at x = 126 instead of 110. So x = 115
    // has become ground while x = 135 is still pill.
    EXPECT_TRUE(Near(P(270 - 155, 480), kGround)) << "shrunk away from its old left end";
    EXPECT_TRUE(Near(P(270 - 135, 480), kAccentDark));

    looks->SetState(2);
    Frames(10, 0.03);
    Render("visual_state_button_disabled.png");
    EXPECT_TRUE(Near(P(270, 480 - 38), kMuted)) << "muted";
    EXPECT_TRUE(Near(P(270 - 150, 480), kMuted)) << "full size again";
    EXPECT_GT(Count(140, 460, 180, 500, kPaper), 100) << "lock";
    EXPECT_GT(Count(200, 450, 400, 510, kPaper), 120) << "the longer label";
    EXPECT_FALSE(btn->interactable);
}

}  // namespace
