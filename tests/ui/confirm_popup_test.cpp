/*
 * Checks the confirm box as a popup controller opens it: texts and buttons, the answer given to
 * the callback, repeated presses and reopening, layout, and rendered pixels. A typical test opens
 * the box with a ConfirmPopupData record, runs frames until it settles, raises a button's onClick,
 * and then looks at the recorded answers and at popupStack. The fixture builds a new popup layer
 * for each test, while the templates are registered once per process.
 */
#include "ui/confirm_popup.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/scene.hpp"
#include "platform/gui/canvas.hpp"
#include "platform/gui/controls.hpp"
#include "platform/gui/gui.hpp"
#include "platform/gui/rect_transform.hpp"
#include "platform/gui/text.hpp"
#include "platform/render/renderer.hpp"
#include "scenes/popups.hpp"
#include "support/test_support.hpp"
#include "ui/popup_names.hpp"

namespace {

// The built-in message box under a popup controller of its own.
class ConfirmTest : public vktest::EngineTest {
  protected:
    ConfirmTest() {
        // GoogleTest constructs the fixture anew for each test; the static flag limits
        // registration to the first one.
        static bool registered = false;
        if (!registered) {
            registered = true;
            scenes::RegisterPopups();
            vk::SceneManager::RegisterTemplate("Popups/TestBeneath",
                                               [](vk::GameObject& r) { r.AddComponent<Tiny::Controller>(); });
        }
        // Instance is static and would carry a controller over from one test to the next, so it is
        // cleared before the new layer is built and again in the destructor.
        Tiny::PopupController::Instance = nullptr;
        vk::ActivationBatch batch;
        canvas = scenes::BuildPopupLayer();
        popups = canvas->GetComponent<Tiny::PopupController>();
    }
    ~ConfirmTest() override { Tiny::PopupController::Instance = nullptr; }

    // The cast is unchecked and relies on the CONFIRM entry holding a ConfirmPopup. The result can
    // be null, which is why Shown tests it first.
    ConfirmPopup* Box() { return static_cast<ConfirmPopup*>(popups->popupCache[PopupNames::CONFIRM].get()); }
    bool Shown() { return Box() && Box()->gameObject()->activeSelf(); }
    // 40 frames of 1/60 s are about 0.67 s, which has to outlast both the opening and the closing
    // of the box.
    void Settle() { Frames(40); }

    vk::GameObject* canvas;
    Tiny::PopupController* popups;
};

TEST_F(ConfirmTest, NamesOfTheTemplates) {
    EXPECT_EQ(PopupNames::SETTING, "Setting");
    EXPECT_EQ(PopupNames::RATING, "Rating");
    EXPECT_EQ(PopupNames::CONFIRM, "Confirm");
    EXPECT_EQ(PopupNames::WATCH_ADS, "WatchAds");
    EXPECT_EQ(PopupNames::SONG_LIST, "SongList");
    EXPECT_TRUE(vk::SceneManager::HasTemplate("Popups/Confirm"));
}

// A notice has only its Ok button and answers false even when that is pressed; only Yes on a
// question answers true.
TEST_F(ConfirmTest, AnswersOfNoticesAndQuestions) {
    struct Case {
        const char* name;
        bool isConfirm;
        bool pressConfirm;
        bool answer;
    };
    const Case cases[] = {
        {"notice Ok", false, true, false},
        {"question Yes", true, true, true},
        {"question No", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A list rather than a single bool, so that a callback called twice shows up as two
        // entries.
        std::vector<bool> answers;
        popups->Popup(PopupNames::CONFIRM, ConfirmPopupData(
                                               "Title " + std::string(c.name), "Message",
                                               [&](bool a) { answers.push_back(a); }, c.isConfirm));
        Settle();
        ConfirmPopup* box = Box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->title->text, "Title " + std::string(c.name));
        EXPECT_EQ(box->message->text, "Message");
        EXPECT_TRUE(box->confirmBtn->gameObject()->activeSelf());
        EXPECT_EQ(box->cancelBtn->gameObject()->activeSelf(), c.isConfirm);
        EXPECT_EQ(box->confirmTxt->text, c.isConfirm ? "Yes" : "Ok");
        if (c.isConfirm) {
            EXPECT_EQ(box->cancelTxt->text, "No");
        }
        (c.pressConfirm ? box->confirmBtn : box->cancelBtn)->onClick.Raise();
        // Checked before any further frame runs: the answer comes with the press, not after the
        // box has closed.
        EXPECT_EQ(answers, std::vector<bool>{c.answer});
        Settle();
        EXPECT_FALSE(Shown());
        EXPECT_TRUE(popups->popupStack.empty());
    }
}

TEST_F(ConfirmTest, ASecondPressWhileClosingNeitherAnswersNorClosesThePopupBeneath) {
    popups->Popup("TestBeneath");
    std::vector<bool> answers;
    popups->Popup(PopupNames::CONFIRM, ConfirmPopupData(
                                           "Q", "M", [&](bool a) { answers.push_back(a); }, true));
    Settle();
    Box()->confirmBtn->onClick.Raise();
    // Two frames are 1/30 s. The assertion below makes sure the second press lands while the box
    // is closing; on a hidden box the test would prove nothing.
    Frames(2);  // the box is still leaving
    ASSERT_TRUE(Shown());
    Box()->cancelBtn->onClick.Raise();
    // An accepted second press would make this {true, false}, and a second close would take
    // TestBeneath off the stack.
    EXPECT_EQ(answers, std::vector<bool>{true});
    Settle();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(popups->popupStack, std::vector<std::string>{"TestBeneath"});
}

TEST_F(ConfirmTest, WithoutACallbackOrRecordTheButtonsOnlyClose) {
    // Opened without a record before any was shown: nothing to answer.
    popups->Popup(PopupNames::CONFIRM);
    Settle();
    EXPECT_FALSE(Box()->popupData.has_value());
    Box()->confirmBtn->onClick.Raise();
    Settle();
    EXPECT_FALSE(Shown());

    // The record is present this time but its callback is empty, so either button has to close the
    // box without calling it.
    for (bool pressConfirm : {true, false}) {
        popups->Popup(PopupNames::CONFIRM, ConfirmPopupData("T", "M", nullptr, true));
        Settle();
        EXPECT_TRUE(Shown());
        (pressConfirm ? Box()->confirmBtn : Box()->cancelBtn)->onClick.Raise();
        Settle();
        EXPECT_FALSE(Shown());
        EXPECT_TRUE(popups->popupStack.empty());
    }
}

TEST_F(ConfirmTest, ASecondRecordReplacesTheFirstAndOtherDataIsIgnored) {
    std::vector<std::string> heard;
    popups->Popup(PopupNames::CONFIRM, ConfirmPopupData(
                                           "First", "1", [&](bool) { heard.push_back("first"); }, false));
    // Opened again with no frame between, so the second record arrives before the first box has
    // settled. The first is a notice and the second a question, which lets the Cancel button tell
    // them apart.
    popups->Popup(PopupNames::CONFIRM,
                  ConfirmPopupData(
                      "Second", "2", [&](bool a) { heard.push_back(a ? "second yes" : "second no"); }, true));
    Settle();
    EXPECT_EQ(Box()->title->text, "Second");
    popups->Popup(PopupNames::CONFIRM, std::string("not a record"));  // left as it was
    EXPECT_EQ(Box()->title->text, "Second");
    EXPECT_TRUE(Box()->cancelBtn->gameObject()->activeSelf());
    Box()->confirmBtn->onClick.Raise();
    // "first" must not be heard at all: replacing a record drops its callback without an answer.
    EXPECT_EQ(heard, std::vector<std::string>{"second yes"});
    Settle();
    // Opened three times: two more closes empty the stack.
    EXPECT_EQ(popups->popupStack.size(), 2u);
    // Closing through the controller is not an answer, so the list of answers stays as it was.
    popups->CloseAll();
    EXPECT_EQ(heard, std::vector<std::string>{"second yes"});
}

TEST_F(ConfirmTest, TheBoxIsLaidOutReadably) {
    popups->Popup(PopupNames::CONFIRM,
                  ConfirmPopupData("Sign out?", "Your progress stays on this device.", nullptr, true));
    Settle();
    auto* canvasComponent = canvas->GetComponent<vk::Canvas>();
    // Brings the layout up to date before the bounds below are read.
    canvasComponent->UpdateLayout();
    ConfirmPopup* box = Box();
    vk::Rect panel = vk::RectTransform::Of(box->gameObject()->FindChild("Panel"))->WorldBounds();
    vk::Rect title = box->title->rectTransform()->WorldBounds();
    vk::Rect message = box->message->rectTransform()->WorldBounds();
    vk::Rect yes = vk::RectTransform::Of(box->confirmBtn->gameObject())->WorldBounds();
    vk::Rect no = vk::RectTransform::Of(box->cancelBtn->gameObject())->WorldBounds();
    // y grows upward in these bounds: y is the bottom edge and yMax the top. In the order checks
    // below, "- 1" lets neighbours touch or overlap by one unit.
    auto inside = [&](const vk::Rect& r) {
        return r.x >= panel.x && r.xMax() <= panel.xMax() && r.y >= panel.y && r.yMax() <= panel.yMax();
    };
    EXPECT_TRUE(inside(title));
    EXPECT_TRUE(inside(message));
    EXPECT_TRUE(inside(yes));
    EXPECT_TRUE(inside(no));
    // Title over message over the buttons; No left of Yes, apart.
    EXPECT_GE(title.y, message.yMax() - 1);
    EXPECT_GE(message.y, yes.yMax() - 1);
    EXPECT_LT(no.xMax(), yes.x);
    EXPECT_FLOAT_EQ(yes.y, no.y);
    // The message wraps inside its label.
    EXPECT_LE(box->message->preferredHeight(), message.height);

    // A notice centres its single button.
    popups->Popup(PopupNames::CONFIRM, ConfirmPopupData("Done", "Saved.", nullptr, false));
    Settle();
    canvasComponent->UpdateLayout();
    // The box pointer and the panel bounds from the question are used again here, which relies on
    // the controller reopening the same box with its panel in the same place.
    vk::Rect ok = vk::RectTransform::Of(box->confirmBtn->gameObject())->WorldBounds();
    EXPECT_NEAR((ok.x + ok.xMax()) / 2, (panel.x + panel.xMax()) / 2, 1);
}

// What the player sees: the panel, the title, and the two buttons, on a 540 x 960 frame.
TEST_F(ConfirmTest, RendersTheQuestionBox) {
    // The text checks count glyph pixels, so they mean nothing without fonts.
    if (!vk::Text::FontsAvailable()) GTEST_SKIP() << "no fonts";
    // The same size as the off-screen renderer, so that the layout and the pixel coordinates below
    // agree.
    vk::Canvas::SetScreenSize({540, 960});
    auto renderer = vk::Renderer::CreateOffscreen(540, 960);
    ASSERT_NE(renderer, nullptr);
    // A mid grey behind everything makes the dimming measurable: 0x80 has to come out near 0x3b at
    // the corner.
    renderer->clearColor = vk::Color::Hex(0x808080);
    // Not named again, but it has to stay alive through RenderFrame for the popup to be drawn.
    vk::GuiLayer gui(*renderer);
    popups->Popup(PopupNames::CONFIRM,
                  ConfirmPopupData("Sign out?", "Your progress stays here.", nullptr, true));
    Settle();
    renderer->RenderFrame();
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "test_artifacts";
    std::filesystem::create_directories(dir, ec);
    renderer->SavePNG((dir / "confirm_question.png").string());
    // The surface belongs to the caller and is freed at the end of the test.
    SDL_Surface* shot = renderer->ReadPixels();
    ASSERT_NE(shot, nullptr);
    auto pixel = [&](int x, int y) {
        // Rows are pitch bytes apart, which can be more than width times bytes per pixel.
        const auto* row = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch;
        Uint32 v = 0;
        // Copies just the bytes of one pixel, so neither its size nor its alignment matters to the
        // read.
        std::memcpy(&v, row + x * shot->format->BytesPerPixel, shot->format->BytesPerPixel);
        Uint8 r, g, b, a;
        SDL_GetRGBA(v, shot->format, &r, &g, &b, &a);
        return vk::Color::Hex((r << 16) | (g << 8) | b);
    };
    auto near = [](vk::Color a, unsigned rgb) {
        vk::Color b = vk::Color::Hex(rgb);
        // 0.1 is about 25 steps of 255 in each channel. The undimmed grey 0x80 is 69 steps from
        // 0x3b, so it does not pass for the backdrop.
        return std::abs(a.r - b.r) < 0.1f && std::abs(a.g - b.g) < 0.1f && std::abs(a.b - b.b) < 0.1f;
    };
    auto count = [&](int x0, int y0, int x1, int y1, unsigned rgb) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += near(pixel(x, y), rgb);
        return n;
    };
    // Window pixels are half the canvas's: the panel spans 440 x 320 around the middle.
    // The menus' look: a paper panel, ink words, the answer an accent pill, No an ink outline.
    EXPECT_TRUE(near(pixel(270, 480), 0xfffdf8));          // the panel
    EXPECT_TRUE(near(pixel(20, 20), 0x3b3b3d));            // the ink backdrop dims the screen
    // Counting matches in an area instead of probing points leaves room for glyph shapes and
    // smoothed edges. The panel covers x 50 to 490 and y 320 to 640, so the areas counted lie
    // inside it.
    EXPECT_GT(count(90, 340, 450, 370, 0x25282e), 30);     // title text
    EXPECT_GT(count(90, 420, 450, 520, 0x25282e), 30);     // message text
    // The area is 140 x 50 = 7000 pixels; more than 1000 in the accent colour needs a filled pill,
    // not just coloured edges.
    EXPECT_GT(count(290, 560, 430, 610, 0x3f8bf4), 1000);  // Yes, right
    EXPECT_GT(count(290, 560, 430, 610, 0xffffff), 20);    // its label
    // Panel colour within the button's area shows that No is not filled.
    EXPECT_GT(count(110, 560, 250, 610, 0xfffdf8), 1000);  // No: an outline on the panel
    EXPECT_GT(count(110, 560, 250, 610, 0x25282e), 200);   // its ring and label
    SDL_FreeSurface(shot);
}

}  // namespace
