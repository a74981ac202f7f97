// Device events through SDL's own queue (dummy video driver).
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/display.hpp"
#include "platform/render/sprite.hpp"
#include "support/test_support.hpp"

namespace {

// Keeps pointer calls in arrival order as text such as "Down1@50,50". The casts cut positions down
// to whole pixels, so a coordinate of 49.9 would be logged as 49.
class Presses : public vk::Component, public vk::IPointerDownHandler, public vk::IPointerUpHandler {
  public:
    std::vector<std::string> log;
    void OnPointerDown(vk::PointerEventData& e) override {
        log.push_back("Down" + std::to_string(e.pointerId) + "@" +
                      std::to_string(static_cast<int>(e.position.x)) + "," +
                      std::to_string(static_cast<int>(e.position.y)));
    }
    void OnPointerUp(vk::PointerEventData& e) override { log.push_back("Up" + std::to_string(e.pointerId)); }
};

class SdlEventsTest : public vktest::EngineTest {
  protected:
    // The flush comes last so that events queued by the set-up steps don't reach a test's first
    // frame. Fatal assertions can't be used in a constructor, so the result is kept in ok and each
    // test asserts it first.
    SdlEventsTest() {
        ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        vk::Display::SetSize(100, 200);
        vk::Input::Install(engine);
        back = vk::CreateObject("Background");
        back->AddComponent<vk::BackgroundReceiver>();
        presses = back->AddComponent<Presses>();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The display size is set through a static call, so it is put back for later tests. SDL counts
    // subsystem starts, so the quit must match a start that succeeded.
    ~SdlEventsTest() override {
        vk::Display::SetSize(540, 960);
        if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it and a
    // negative value is an error.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    static SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // SDL reports finger positions as fractions of the window, so on the 100 by 200 display (0.1,
    // 0.9) becomes pixel (10, 180).
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Key(SDL_Keycode sym, SDL_Scancode sc, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat;
        return e;
    }
    bool ok = false;
    vk::GameObject* back;
    Presses* presses;
};

TEST_F(SdlEventsTest, LeftMouseButtonIsPointerZeroOtherButtonsAndTouchCopiesAreNot) {
    ASSERT_TRUE(ok);
    Push(Button(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT));
    Push(Button(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    Push(Button(SDL_MOUSEBUTTONDOWN, 10, 20));
    Push(Button(SDL_MOUSEBUTTONUP, 10, 20));
    Frame();
    EXPECT_EQ(presses->log, (std::vector<std::string>{"Down0@10,20", "Up0"}));
}

TEST_F(SdlEventsTest, FingersBecomePointersAtScreenPixels) {
    ASSERT_TRUE(ok);
    Push(Finger(SDL_FINGERDOWN, 777, 0.5f, 0.25f));
    Push(Finger(SDL_FINGERDOWN, 555, 0.1f, 0.9f));
    Frame();
    EXPECT_EQ(vk::Input::touchCount(), 2);
    // Both fingers lift before the next one lands, though all three events share a frame. Ids 1
    // and 2 are therefore free again when finger 999 arrives, and it is logged as Down1.
    Push(Finger(SDL_FINGERUP, 777, 0.5f, 0.25f));
    Push(Finger(SDL_FINGERUP, 555, 0.1f, 0.9f));
    Push(Finger(SDL_FINGERDOWN, 999, 0.2f, 0.2f));  // reuses the lowest free id
    Frame();
    EXPECT_EQ(presses->log,
              (std::vector<std::string>{"Down1@50,50", "Down2@10,180", "Up1", "Up2", "Down1@20,40"}));
}

TEST_F(SdlEventsTest, EscapeAndAcBackAreTheBackKeyRepeatsAreNot) {
    ASSERT_TRUE(ok);
    int raised = 0;
    // The handler holds a reference to the local counter, so it has to leave before the test
    // returns. Of the four keys pushed, the first Escape and AC_BACK count; the repeat and the
    // letter don't.
    auto token = vk::Input::OnBackKey().Join([&] { ++raised; });
    Push(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    Push(Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 1));
    Push(Key(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK));
    Push(Key(SDLK_a, SDL_SCANCODE_A));
    Frame();
    EXPECT_EQ(raised, 2);
    EXPECT_TRUE(vk::Input::backKeyDown());
    vk::Input::OnBackKey().Leave(token);
}

TEST_F(SdlEventsTest, WindowCloseRequestsQuit) {
    ASSERT_TRUE(ok);
    EXPECT_FALSE(engine.quitRequested());
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    Frame();
    EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
