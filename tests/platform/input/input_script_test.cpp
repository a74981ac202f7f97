// Scripted input: what a script line may say, and where a reference-canvas
// point lands in windows of other sizes and shapes.
#include "platform/input/input_script.hpp"

#include <gtest/gtest.h>

namespace {
using vk::InputScript::Action;

TEST(InputScript, LinesReadInFrameOrderWithCommentsAndBlankLines) {
    std::string error;
    // Frame 120 is written ahead of frame 30 so that the result has to be sorted by frame. Lines
    // sharing a frame, here 30 and 300, must keep their order in the script, or a release could
    // come before its press.
    auto steps = vk::InputScript::Parse("# a comment\n\n"
                                        "120 tap 540 1500   # the start tile\n"
                                        "30 press 10.5 20\n"
                                        "30 release 10.5 20\n"
                                        "200 move 0 1920\n"
                                        "300 back\n"
                                        "300 shot out/list.png  # the picture of frame 299\n",
                                        error);
    // Stops here on a refused script, since the lines below dereference the result.
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 6u);
    EXPECT_EQ((*steps)[0].frame, 30);
    EXPECT_EQ((*steps)[0].action, Action::Press);
    EXPECT_EQ((*steps)[1].action, Action::Release);  // same frame: file order kept
    EXPECT_FLOAT_EQ((*steps)[1].point.x, 10.5f);
    EXPECT_EQ((*steps)[2].frame, 120);
    EXPECT_EQ((*steps)[2].action, Action::Tap);
    EXPECT_EQ((*steps)[3].action, Action::Move);
    EXPECT_EQ((*steps)[4].action, Action::Back);
    EXPECT_EQ((*steps)[5].action, Action::Shot);
    // The file name ends before the spaces and the comment that follow it.
    EXPECT_EQ((*steps)[5].file, "out/list.png");
}

TEST(InputScript, ABadLineIsRefusedWithItsNumber) {
    // Each script is paired with a fragment its error must contain. The two-line case has a valid
    // first line, which shows that the count follows the script's lines; its x of 1100 is past the
    // canvas width of 1080.
    const std::pair<const char*, const char*> cases[] = {
        {"x tap 1 2", "line 1"},          {"-3 tap 1 2", "frame"},
        {"5 poke 1 2", "unknown action"}, {"5 tap 1", "x and y"},
        {"5 tap 1 2 3", "unexpected"},    {"1 back\n5 tap 1100 20", "line 2: the point lies outside"},
        {"5 tap 10 -1", "outside"},       {"5", "an action"},
        {"5 shot", "a file name"},        {"5 shot a.png b.png", "unexpected"},
    };
    for (auto [text, why] : cases) {
        std::string error;
        EXPECT_FALSE(vk::InputScript::Parse(text, error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << text << ": " << error;
    }
    std::string error;
    // An unreadable file is reported like a bad line: an empty result and a message in error.
    EXPECT_FALSE(vk::InputScript::Load("/nonexistent/script.txt", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// The canvas keeps the whole 1080 x 1920 visible and centred, as the interface is fitted.
TEST(InputScript, ReferencePointsMapLikeTheCanvas) {
    struct Case {
        // ref is in canvas units, window in window units and screen in pixels; want is in window
        // units.
        vk::Vec2 ref, window, screen, want;
    };
    // The scale is the smaller of width / 1080 and height / 1920, and what is left over is split
    // into two equal bars. For 1080 x 960 that is min(1, 0.5) = 0.5, a canvas 540 wide and bars of
    // (1080 - 540) / 2 = 270. In the last case the point is pixel (540, 960), halved because the
    // window has half as many units as pixels.
    const Case cases[] = {
        {{540, 960}, {540, 960}, {540, 960}, {270, 480}},
        {{1080, 1920}, {540, 960}, {540, 960}, {540, 960}},
        {{0, 0}, {1080, 960}, {1080, 960}, {270, 0}},        // wide: bars left and right
        {{0, 0}, {540, 1920}, {540, 1920}, {0, 480}},        // tall: bars above and below
        {{540, 960}, {540, 960}, {1080, 1920}, {270, 480}},  // a scaled display: twice the pixels
    };
    for (const Case& c : cases) {
        vk::Vec2 at = vk::InputScript::ToWindow(c.ref, c.window, c.screen);
        EXPECT_NEAR(at.x, c.want.x, 0.01f) << c.ref.x << "," << c.ref.y << " in " << c.window.x << "x" << c.window.y;
        EXPECT_NEAR(at.y, c.want.y, 0.01f);
    }
}

}  // namespace

#include <SDL.h>

#include "platform/input/input.hpp"
#include "platform/render/display.hpp"
#include "support/test_support.hpp"

namespace {

// Logs each press and release with the frame number that the test last put in frame.
class Heard : public vk::Component, public vk::IPointerDownHandler, public vk::IPointerUpHandler {
  public:
    std::vector<std::pair<long, std::string>> log;  // frame, what
    void OnPointerDown(vk::PointerEventData& e) override {
        // Coordinates are cut to whole numbers so that they compare as text.
        log.push_back({frame, "down " + std::to_string(static_cast<int>(e.position.x)) + "," +
                                  std::to_string(static_cast<int>(e.position.y))});
    }
    void OnPointerUp(vk::PointerEventData&) override { log.push_back({frame, "up"}); }
    long frame = 0;
};

// The replay goes through SDL's own queue (dummy video) and the input system, in the step's own frame.
class InputScriptReplay : public vktest::EngineTest {
  protected:
    InputScriptReplay() {
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        vk::Display::SetSize(540, 960);
        // SDL's queue is shared by the whole process; events left by earlier tests or by starting
        // video would otherwise be read as input in frame 0.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    ~InputScriptReplay() override {
        // Quit only what was started: SDL counts the users of a subsystem, and an unmatched quit
        // would take video from another one.
        if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok = false;
};

TEST_F(InputScriptReplay, StepsArriveAsDeviceEventsInTheirFrame) {
    if (!ok) GTEST_SKIP() << "no SDL video";
    std::string error;
    auto steps = vk::InputScript::Parse(
        "2 tap 540 960\n3 shot a.png\n4 press 1080 1920\n5 release 1080 1920\n6 back\n6 shot b.png\n", error);
    ASSERT_TRUE(steps) << error;
    std::vector<std::pair<long, std::string>> shots;
    long now = 0;
    // The callback holds shots and now by reference, and now tells in which frame a picture was
    // asked for.
    vk::InputScript::Install(engine, std::move(*steps), [&](const std::string& file) { shots.push_back({now, file}); });
    vk::Input::Install(engine);
    auto* go = vk::CreateObject("Background");
    // Takes a press that lands on no other object, so Heard gets them wherever the script points.
    go->AddComponent<vk::BackgroundReceiver>();
    auto* heard = go->AddComponent<Heard>();
    std::vector<long> backFrames;
    for (long f = 0; f < 8; ++f) {
        // Stamped before the frame runs, because the handlers and the shot callback read these
        // numbers during it.
        heard->frame = now = f;
        Frame();
        // True only in the frame that received the key, so it has to be asked after each one.
        if (vk::Input::backKeyDown()) backFrames.push_back(f);
    }
    using Log = std::vector<std::pair<long, std::string>>;
    // Canvas points arrive halved, the display being 540 x 960: (1080, 1920) becomes (540, 960). A
    // tap gives its down and up in one frame, while press and release keep their own.
    EXPECT_EQ(heard->log, (Log{{2, "down 270,480"}, {2, "up"}, {4, "down 540,960"}, {5, "up"}}));
    EXPECT_EQ(backFrames, std::vector<long>{6});
    EXPECT_EQ(shots, (Log{{3, "a.png"}, {6, "b.png"}})) << "pictures in their frames, no pointer event";
}

}  // namespace
