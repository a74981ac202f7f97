// The account login popup: what it hands back, and how it looks over the
// paper ground at 540 x 960 (kept as a picture in test_artifacts).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/main_thread.hpp"
#include "platform/data/files.hpp"
#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/renderer.hpp"
#include "scenes/popups.hpp"
#include "scenes/social_login_scene.hpp"
#include "scenes/ui_kit.hpp"
#include "support/test_support.hpp"
#include "ui/popup_controller.hpp"
#include "ui/popup_names.hpp"
#include "ui/social_login_popup.hpp"

namespace {
namespace kit = scenes::kit;

// Finds the folder beside the running program through Linux's /proc, and falls back to the working
// directory if the link cannot be read. A folder that already exists is no error.
std::filesystem::path ArtifactDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "test_artifacts";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// Builds a small scene for each test: a main-thread object, the paper ground and the popup layer
// above it. Popups hand their answers to a callback that stores them in the fixture, where the
// tests count and inspect them.
class SocialLoginPopupTest : public vktest::EngineTest {
  protected:
    SocialLoginPopupTest() {
        // The constructor runs for every test, but registration belongs to the whole process; the
        // static flag keeps it to one time.
        static bool registered = false;
        if (!registered) {
            registered = true;
            scenes::RegisterPopups();
            scenes::RegisterSocialLogin();
        }
        // The temporary folder is a member, so it already exists here and gives each test its own
        // data.
        vk::SetDataDir(dir.path());
        vk::Canvas::SetScreenSize({540, 960});
        vk::ActivationBatch batch;
        vk::CreateObject("MainThread")->AddComponent<MainThread>();
        auto* ground = vk::CreateObject("GroundCanvas");
        vk::RectTransform::Ensure(ground);
        ground->AddComponent<vk::Canvas>();
        kit::Ground(ground);
        // The pointer is static and may still refer to the controller of an earlier test; it is
        // cleared before the new layer is built.
        Tiny::PopupController::Instance = nullptr;
        popups = scenes::BuildPopupLayer()->GetComponent<Tiny::PopupController>();
    }
    ~SocialLoginPopupTest() override {
        // Focus is held by the input field class, not by this fixture, so it is given up here
        // before the next test starts.
        if (auto* f = vk::InputField::focused()) f->DeactivateInputField();
    }
    // Clears the earlier answers, shows the popup and waits 40 frames for it to settle. The popup
    // is fetched from the controller's cache, so repeated calls can return the same object; null
    // means that it was never created. The callback captures this, so it must not be called after
    // the fixture is gone.
    SocialLoginPopup* Open(std::string notice = {}) {
        answers.clear();
        popups->Popup(PopupNames::SOCIAL_LOGIN,
                      SocialLoginPopupData{[this](std::optional<vk::SocialCredentials> c) { answers.push_back(c); },
                                           std::move(notice)});
        Frames(40);
        auto it = popups->popupCache.find(PopupNames::SOCIAL_LOGIN);
        return it == popups->popupCache.end() ? nullptr : static_cast<SocialLoginPopup*>(it->second.get());
    }
    bool Shown(SocialLoginPopup* p) { return p && p->gameObject()->activeSelf(); }
    // The field gets focus before the text is fed to it, and it still has the focus afterwards.
    static void Type(vk::InputField* f, const std::string& s) {
        f->ActivateInputField();
        f->ProcessText(s);
    }

    vktest::TempDir dir;
    Tiny::PopupController* popups = nullptr;
    // One entry for each call of the callback: an empty optional stands for a popup closed without
    // credentials, so the size tells how often it answered and the entry tells what it said.
    std::vector<std::optional<vk::SocialCredentials>> answers;
};

TEST_F(SocialLoginPopupTest, HandsBackWhatWasTypedOnceOrNothingWhenClosed) {
    // The blanks around "  Ann  " are trimmed, so the name "   " counts as missing. The password
    // minimum of 8 applies to new accounts alone: "short" has 5 characters and passes for a login
    // but not for a new account.
    struct Case {
        const char* name;
        std::string typedName, password;
        bool create;
        const char* notice;  // null: answered and closed
    } cases[] = {
        {"log in", "  Ann  ", "secret", false, nullptr},
        {"new account", "Ann", "longer secret", true, nullptr},
        {"no name", "   ", "secret", false, "Type your display name"},
        {"no password", "Ann", "", false, "Type your password"},
        {"short new password", "Ann", "short", true, "A new password needs at least 8 characters"},
        {"short password is fine for a login", "Ann", "short", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SocialLoginPopup* p = Open();
        ASSERT_TRUE(Shown(p));
        EXPECT_EQ(p->nameField->text(), "") << "a second opening starts empty";
        Type(p->nameField.get(), c.typedName);
        Type(p->passwordField.get(), c.password);
        if (c.create) {
            p->OnCreate_Click();
        } else {
            p->OnLogin_Click();
        }
        Frames(40);
        if (c.notice) {
            // A refusal keeps the popup open and calls nothing back, so the one answer counted
            // below comes from closing it.
            EXPECT_TRUE(answers.empty());
            EXPECT_TRUE(Shown(p));
            EXPECT_EQ(p->noticeText->text, c.notice);
            p->OnClose();
            Frames(40);
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_FALSE(answers[0].has_value()) << "closing cancels";
        } else {
            EXPECT_FALSE(Shown(p));
            ASSERT_EQ(answers.size(), 1u);
            ASSERT_TRUE(answers[0].has_value());
            EXPECT_EQ(answers[0]->name, "Ann");
            EXPECT_EQ(answers[0]->password, c.password);
            EXPECT_EQ(answers[0]->createAccount, c.create);
        }
        EXPECT_EQ(p->passwordField->text(), "") << "the password is not kept in the popup";
    }
    // Closed by someone else: still one answer, nothing.
    Open();
    popups->CloseAll();
    Frames(40);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].has_value());
}

TEST_F(SocialLoginPopupTest, Screenshot) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    auto renderer = vk::Renderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
    // A colour not expected in the design: any of it left in the picture marks a spot that nothing
    // was drawn over, which the first count below checks.
    renderer->clearColor = vk::Color::Hex(0xFF00FF);
    vk::GuiLayer gui(*renderer);
    SocialLoginPopup* p = Open();
    Type(p->nameField.get(), "Ann Player");
    Type(p->passwordField.get(), "hunter22");
    p->OnCreate_Click();  // accepted: typed fields are cleared; reopen with a refusal shown
    Frames(40);
    p = Open("name is taken");
    Type(p->nameField.get(), "Ann Player");
    Type(p->passwordField.get(), "hunter22");
    // Takes focus away from the last field typed in, so the picture is made with no field being
    // edited.
    p->passwordField->DeactivateInputField();
    Frames(5);
    renderer->RenderFrame();
    ASSERT_TRUE(renderer->SavePNG((ArtifactDir() / "popup_social_login.png").string()));
    SDL_Surface* shot = renderer->ReadPixels();
    ASSERT_NE(shot, nullptr);
    // Rows are pitch bytes apart, which may be more than width times pixel size. Just the bytes of
    // one pixel are copied into a zeroed value, and SDL unpacks the channels by the surface's
    // format, so the byte order does not matter here.
    auto pixel = [&](int x, int y) {
        const auto* row = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch;
        Uint32 v = 0;
        std::memcpy(&v, row + x * shot->format->BytesPerPixel, shot->format->BytesPerPixel);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, shot->format, &r, &g, &b, &a);
        return vk::Color::Hex((r << 16) | (g << 8) | b);
    };
    // Each channel must differ by less than t; one channel too far off is enough to fail.
    auto near = [](vk::Color a, vk::Color b, float t) {
        return std::abs(a.r - b.r) < t && std::abs(a.g - b.g) < t && std::abs(a.b - b.b) < t;
    };
    // Counts matching pixels in a box whose right and bottom edges are excluded, so 70..470 by
    // 600..650 covers 400 x 50 = 20000 pixels.
    auto count = [&](int x0, int y0, int x1, int y1, vk::Color c, float t = 0.08f) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += near(pixel(x, y), c, t);
        return n;
    };
    // Window pixels are half the canvas's; the 920 x 1240 panel spans x 40..500, y 170..790,
    // the pills y 593..658 and 676..734.
    vk::Color dim{kit::kGroundBottom.r * 0.4f + kit::kBackdrop.r * 0.6f,
                  kit::kGroundBottom.g * 0.4f + kit::kBackdrop.g * 0.6f,
                  kit::kGroundBottom.b * 0.4f + kit::kBackdrop.b * 0.6f, 1};
    EXPECT_EQ(count(0, 0, 540, 960, vk::Color::Hex(0xFF00FF), 0.02f), 0);
    EXPECT_TRUE(near(pixel(4, 950), dim, 0.05f));
    // Inside the panel, which begins at x 40, but left of the entry boxes counted from x 70, so
    // the bare card shows here.
    EXPECT_TRUE(near(pixel(50, 480), kit::kCard, 0.03f));
    // The text checks are lower bounds and not exact counts, so small differences in how glyph
    // edges are smoothed do not matter.
    EXPECT_GT(count(150, 195, 390, 250, kit::kInk, 0.12f), 400);        // "Log in"
    EXPECT_GT(count(70, 330, 470, 380, kit::kInk, 0.12f), 200);         // the name as typed
    EXPECT_GT(count(70, 445, 470, 495, kit::kInk, 0.12f), 150);         // the password's dots
    // Same area as the name check, but counting the box's fill: at least 8000 of its 20000 pixels,
    // with a much tighter tolerance.
    EXPECT_GT(count(70, 330, 470, 380, kit::kGroundTop, 0.01f), 8000);  // the entry boxes
    EXPECT_GT(count(100, 560, 440, 590, kit::kRed, 0.12f), 100);        // the refusal
    // A filled pill has to cover more than half of the 20000 pixels; the outlined one below needs
    // far fewer, as its inside is not filled.
    EXPECT_GT(count(70, 600, 470, 650, kit::kAccent, 0.05f), 10000);    // "Log in" pill
    EXPECT_GT(count(70, 676, 470, 736, kit::kInk, 0.1f), 1200);         // "Create account" outline and label
    SDL_FreeSurface(shot);
}

TEST_F(SocialLoginPopupTest, ScreenshotsAtTheSmallAndTheReferenceSize) {
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    struct Case {
        int width, height;
        const char* file;
    } cases[] = {{360, 640, "popup_social_login_360.png"}, {1080, 1920, "popup_social_login_1080.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The popup layer was built at 540 x 960 in the constructor, so this also checks that an
        // existing canvas follows a new screen size.
        vk::Canvas::SetScreenSize({static_cast<float>(c.width), static_cast<float>(c.height)});
        auto renderer = vk::Renderer::CreateOffscreen(c.width, c.height);
        ASSERT_NE(renderer, nullptr);
        renderer->clearColor = vk::Color::Hex(0xFF00FF);
        vk::GuiLayer gui(*renderer);
        SocialLoginPopup* p = Open("name is taken");
        Type(p->nameField.get(), "Ann Player");
        Type(p->passwordField.get(), "hunter22");
        p->passwordField->DeactivateInputField();
        Frames(5);
        renderer->RenderFrame();
        ASSERT_TRUE(renderer->SavePNG((ArtifactDir() / c.file).string()));
        SDL_Surface* shot = renderer->ReadPixels();
        ASSERT_NE(shot, nullptr);
        // 360 gives two thirds and 1080 gives 2. Both sizes keep the 9:16 shape, so one factor
        // serves width and height.
        const float k = static_cast<float>(c.width) / 540.0f;  // against the 540 x 960 picture
        // Takes its box in 540 x 960 coordinates and scales the edges by k, cutting them to whole
        // pixels, so the same numbers describe the same place at either size.
        auto count = [&](float x0, float y0, float x1, float y1, vk::Color col, float t) {
            int n = 0;
            for (int y = static_cast<int>(y0 * k); y < static_cast<int>(y1 * k); ++y)
                for (int x = static_cast<int>(x0 * k); x < static_cast<int>(x1 * k); ++x) {
                    const auto* row = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch;
                    Uint32 v = 0;
                    std::memcpy(&v, row + x * shot->format->BytesPerPixel, shot->format->BytesPerPixel);
                    Uint8 r, g, b, a;
                    SDL_GetRGBA(v, shot->format, &r, &g, &b, &a);
                    vk::Color got = vk::Color::Hex((r << 16) | (g << 8) | b);
                    n += std::abs(got.r - col.r) < t && std::abs(got.g - col.g) < t && std::abs(got.b - col.b) < t;
                }
            return n;
        };
        EXPECT_EQ(count(0, 0, 540, 960, vk::Color::Hex(0xFF00FF), 0.02f), 0);
        // Pixel counts grow with area, so the minimums are scaled by k twice: the 9000 asked of
        // the pill becomes 4000 at 360 wide and 36000 at 1080.
        EXPECT_GT(count(45, 470, 55, 490, kit::kCard, 0.03f), static_cast<int>(150 * k * k));
        EXPECT_GT(count(70, 600, 470, 650, kit::kAccent, 0.05f), static_cast<int>(9000 * k * k));
        EXPECT_GT(count(70, 330, 470, 380, kit::kInk, 0.15f), static_cast<int>(150 * k * k));
        EXPECT_GT(count(100, 555, 440, 595, kit::kRed, 0.15f), static_cast<int>(50 * k * k));
        SDL_FreeSurface(shot);
        // Closes the popup and lets it finish, so that the next size starts from a fresh opening
        // instead of a second one on top.
        popups->CloseAll();
        Frames(40);
    }
}

}  // namespace
