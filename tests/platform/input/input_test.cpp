/*
 * Feeds made-up pointer and key events to the input system and checks which objects hear of them,
 * in what order and in which frame. The Inject calls only queue; the following Frame() works
 * through the queue, finds the object under each point and calls the nearest handler on it or on
 * its parents. The recording components write "name:Event" into the fixture's single log, so one
 * comparison checks both the calls and their order across objects. Touch state is polled after a
 * frame instead, and holds until the next one.
 */
#include "platform/input/input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/render/display.hpp"
#include "platform/render/sprite.hpp"
#include "support/test_support.hpp"

namespace {

// Records every pointer call it gets as "name:Event".
class Recorder : public vk::Component,
                 public vk::IPointerDownHandler,
                 public vk::IPointerUpHandler,
                 public vk::IPointerEnterHandler,
                 public vk::IPointerExitHandler,
                 public vk::IPointerClickHandler {
  public:
    // The log is borrowed and must outlive the component; the tests pass the fixture's own.
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void OnPointerDown(vk::PointerEventData& e) override { Add("Down", e); }
    void OnPointerUp(vk::PointerEventData& e) override { Add("Up", e); }
    void OnPointerEnter(vk::PointerEventData& e) override { Add("Enter", e); }
    void OnPointerExit(vk::PointerEventData& e) override { Add("Exit", e); }
    void OnPointerClick(vk::PointerEventData& e) override { Add("Click", e); }
    // A copy of the data from the latest call of any kind, so after a mouse tap it is the click's.
    vk::PointerEventData last;

  private:
    void Add(const char* what, vk::PointerEventData& e) {
        last = e;
        log_->push_back(name() + ":" + what);
    }
    std::vector<std::string>* log_;
};

// Handles a press and nothing else, which shows that an object is not called for events it has no
// handler for.
class DownOnly : public vk::Component, public vk::IPointerDownHandler {
  public:
    explicit DownOnly(std::vector<std::string>* log) : log_(log) {}
    void OnPointerDown(vk::PointerEventData&) override { log_->push_back(name() + ":Down"); }

  private:
    std::vector<std::string>* log_;
};

// Has no press handler, so a press and a drag that start at the same point can go to different
// objects.
class Dragger : public vk::Component,
                public vk::IBeginDragHandler,
                public vk::IDragHandler,
                public vk::IEndDragHandler {
  public:
    explicit Dragger(std::vector<std::string>* log) : log_(log) {}
    void OnBeginDrag(vk::PointerEventData&) override { log_->push_back(name() + ":BeginDrag"); }
    void OnDrag(vk::PointerEventData& e) override {
        log_->push_back(name() + ":Drag");
        // The movement of the latest drag event alone, not the distance since the press.
        lastDelta = e.delta;
    }
    void OnEndDrag(vk::PointerEventData&) override { log_->push_back(name() + ":EndDrag"); }
    vk::Vec2 lastDelta;

  private:
    std::vector<std::string>* log_;
};

using Log = std::vector<std::string>;

// A 100 x 200 screen, a camera of size 10 at the origin: 10 pixels per unit,
// world (0, 0) at pixel (50, 100).
class InputTest : public vktest::EngineTest {
  protected:
    // orthographicSize is half the height of the view, so 20 units fill 200 pixels. Screen y runs
    // downwards and world y upwards: world (3, 2) is pixel (50 + 30, 100 - 20) = (80, 80).
    InputTest() {
        vk::Display::SetSize(100, 200);
        vk::Input::Install(engine);
        auto* camGo = vk::CreateObject("Camera");
        camGo->transform.SetPosition({0, 0, -10});
        cam = camGo->AddComponent<vk::Camera>();
        cam->orthographicSize = 10;
        white = vk::MakeSprite(vk::Texture::Create(4, 4), {0.5f, 0.5f}, 1);  // 4 x 4 units
    }
    ~InputTest() override {
        // Testers belong to the input system, not to the fixture, and those added here refer to a
        // test's local variables, so they must not outlast it.
        for (int id : testers) vk::Input::RemoveHitTester(id);
        // The display size is global; tests that run later in the same process would otherwise
        // meet the 100 x 200 screen.
        vk::Display::SetSize(540, 960);
    }
    // A board object with a sprite and a hit area, recording into log.
    vk::GameObject* Tile(const char* name, vk::Vec2 pos, int order = 0, vk::GameObject* parent = nullptr) {
        auto* go = vk::CreateObject(name, parent);
        go->transform.SetPosition(pos);
        auto* sr = go->AddComponent<vk::SpriteRenderer>();
        sr->sprite = white;
        sr->sortingOrder = order;
        // Takes no size: the area follows the rectangle in which the sprite is drawn.
        go->AddComponent<vk::HitArea>();
        go->AddComponent<Recorder>(&log);
        return go;
    }
    vk::Camera* cam;
    vk::SpritePtr white;
    Log log;
    // Ids of the hit testers a test has added. A test that adds one must put it here, or the
    // destructor won't remove it.
    std::vector<int> testers;
};

TEST_F(InputTest, HitOrderInterfaceThenTopmostSpriteThenBackground) {
    auto* back = vk::CreateObject("Background");
    back->AddComponent<vk::BackgroundReceiver>();
    auto* low = Tile("Low", {0, 0}, 0);       // x -2..2
    auto* high = Tile("High", {3, 0}, 3);     // x 1..5, above Low by its order
    auto* later = Tile("Later", {-3, 0}, 0);  // x -5..-1, same order, later in hierarchy: above Low
    vk::GameObject* ui = vk::CreateObject("Button");
    bool uiCovers = false;
    // A tester that returns null passes the point on to those of lower priority. The flag lets the
    // button appear and disappear without being registered again.
    testers.push_back(vk::Input::AddHitTester(vk::kInterfaceHitPriority,
                                              [&](vk::Vec2) { return uiCovers ? ui : nullptr; }));
    Frame();
    struct Case {
        vk::Vec2 screen;
        vk::GameObject* expected;
    } cases[] = {
        {{65, 100}, high},                                         // x 1.5: High over Low
        {{35, 100}, later},                                        // x -1.5: Later over Low
        {{50, 100}, low},   {{35, 85}, later}, {{50, 125}, back},  // y -2.5: below every tile
        {{5, 5}, back},
    };
    for (auto c : cases)
        EXPECT_EQ(vk::Input::Raycast(c.screen), c.expected) << c.screen.x << "," << c.screen.y;
    later->SetActive(false);
    // No frame runs in between: Raycast looks at the objects as they are now, so a hidden one is
    // passed over at once and Low, which lies under x -1.5 too, is found.
    EXPECT_EQ(vk::Input::Raycast({35, 100}), low);
    uiCovers = true;
    // The interface wins even over the tile with the highest sorting order.
    EXPECT_EQ(vk::Input::Raycast({65, 100}), ui);
    back->SetActive(false);
    uiCovers = false;
    // With the background hidden as well, an empty spot gives null and not some default object.
    EXPECT_EQ(vk::Input::Raycast({5, 5}), nullptr);
}

TEST_F(InputTest, HitAreaIsTheSpritesDrawnRectangle) {
    auto* tile = Tile("Tile", {0, -5});
    auto* sr = tile->GetComponent<vk::SpriteRenderer>();
    // An area centred on the object's position would span y -9.8 to -0.2 and fail the case at 4.5,
    // so these cases tell whether the pivot is honoured.
    sr->sprite = vk::MakeSprite(white->texture, {0.5f, 0}, 1);  // pivot at the bottom centre
    sr->SetSize({2, 9.6f});                                     // x -1..1, y -5..4.6
    Frame();
    struct Case {
        vk::Vec2 world;
        bool hit;
    } cases[] = {{{0, -4.9f}, true},
                 {{0.9f, 4.5f}, true},
                 {{0, 4.7f}, false},
                 {{1.1f, 0}, false},
                 {{0, -5.1f}, false}};
    for (auto c : cases) {
        // Points are given in world units and taken through the camera, so the cases don't depend
        // on the screen size.
        vk::Vec3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_EQ(vk::Input::Raycast(s.xy()) == tile, c.hit) << c.world.x << "," << c.world.y;
    }
    sr->SetSize({0, 0});
    // An empty rectangle can't be hit, even at a point that was inside it at full size.
    EXPECT_EQ(vk::Input::Raycast(cam->WorldToScreenPoint({0, -4.9f}).xy()), nullptr);
}

TEST_F(InputTest, TapGivesDownUpClickToTheHitObject) {
    auto* tile = Tile("Tile", {0, 0});
    Frame();
    // Press and release are queued together and both are handled in the one frame below. Without
    // an id the pointer is the mouse.
    vk::Input::InjectTap({50, 100});
    Frame();
    // A finger that lifts leaves the object; the mouse (id 0) stays over it.
    EXPECT_EQ(log, (Log{"Tile:Enter", "Tile:Down", "Tile:Up", "Tile:Click"}));
    auto* rec = tile->GetComponent<Recorder>();
    EXPECT_EQ(rec->last.pressPosition, (vk::Vec2{50, 100}));
    EXPECT_EQ(rec->last.pointerPress, tile);
    log.clear();
    // Hovering is kept per pointer: the finger gets its own Enter although the mouse is still over
    // the tile.
    vk::Input::InjectTap({50, 100}, 1);
    Frame();
    EXPECT_EQ(log, (Log{"Tile:Enter", "Tile:Down", "Tile:Up", "Tile:Click", "Tile:Exit"}));
}

TEST_F(InputTest, FingerSlidingOffExitsAndReleaseGoesToThePressedObject) {
    Tile("A", {-2.5f, 0});  // pixels 5..45
    Tile("B", {2.5f, 0});   // pixels 55..95
    Frame();
    vk::Input::InjectDown({20, 100}, 1);
    // Moving within A adds nothing to the log, since Enter and Exit mark only a change of object.
    vk::Input::InjectMove({30, 100}, 1);
    vk::Input::InjectMove({80, 100}, 1);
    vk::Input::InjectUp({80, 100}, 1);
    Frame();
    // Up reaches A, which took the press; no click, since it ended on B.
    EXPECT_EQ(log, (Log{"A:Enter", "A:Down", "A:Exit", "B:Enter", "A:Up", "B:Exit"}));
}

TEST_F(InputTest, PressWithoutReleaseIsEndedByTheNextPress) {
    // The mouse released outside the window never reports its up; that lost
    // release ends the press without a click.
    Tile("A", {-2.5f, 0});
    Tile("B", {2.5f, 0});
    Frame();
    vk::Input::InjectDown({20, 100});
    // The order matters: A gets its Up and Exit before B hears anything, so two objects are not
    // held by one pointer at once. B has no Exit because the mouse stays over it.
    vk::Input::InjectDown({80, 100});
    vk::Input::InjectUp({80, 100});
    Frame();
    EXPECT_EQ(log, (Log{"A:Enter", "A:Down", "A:Up", "A:Exit", "B:Enter", "B:Down", "B:Up", "B:Click"}));
}

TEST_F(InputTest, HandlerFoundByWalkingUpToItsParent) {
    auto* parent = vk::CreateObject("Parent");
    parent->AddComponent<DownOnly>(&log);
    auto* child = vk::CreateObject("Child", parent);
    child->AddComponent<vk::SpriteRenderer>()->sprite = white;
    child->AddComponent<vk::HitArea>();
    auto* back = vk::CreateObject("Background");
    back->AddComponent<vk::BackgroundReceiver>();
    back->AddComponent<Recorder>(&log);
    Frame();
    // Only the press is logged for the parent, which has no handler for the rest. The search goes
    // up through parents and not to what lies behind, so the background stays silent here.
    vk::Input::InjectTap({50, 100}, 1);
    // The child covers pixels 30 to 70 across and 80 to 120 down, so (5, 5) misses it.
    vk::Input::InjectTap({5, 5}, 1);
    Frame();
    // The child has no handler: its parent takes the press; elsewhere the background does.
    EXPECT_EQ(log, (Log{"Parent:Down", "Background:Enter", "Background:Down", "Background:Up",
                        "Background:Click", "Background:Exit"}));
}

TEST_F(InputTest, DisabledHandlerAndDestroyedTargetAreSkipped) {
    auto* tile = Tile("Tile", {0, 0});
    // The tile is still hit, but a disabled component is not called, and no parent is there to
    // take the event instead.
    tile->GetComponent<Recorder>()->SetEnabled(false);
    Frame();
    vk::Input::InjectTap({50, 100}, 1);
    Frame();
    EXPECT_TRUE(log.empty());
    tile->GetComponent<Recorder>()->SetEnabled(true);
    vk::Input::InjectDown({50, 100}, 1);
    Frame();
    // Destroyed while the finger is down, with a frame before the release, so the input system
    // must not call the object it noted at the press. Neither Up nor Exit follows.
    vk::Destroy(tile);
    Frame();
    vk::Input::InjectUp({50, 100}, 1);
    Frame();  // the pressed object is gone: nothing is called, nothing crashes
    EXPECT_EQ(log, (Log{"Tile:Enter", "Tile:Down"}));
}

TEST_F(InputTest, DragBeginsPastTheThresholdAndCancelsTheClick) {
    auto* list = vk::CreateObject("List");
    list->AddComponent<vk::SpriteRenderer>()->sprite = white;
    list->AddComponent<vk::HitArea>();
    auto* drag = list->AddComponent<Dragger>(&log);
    // Row and List cover the same rectangle with equal order; the row comes later in the hierarchy
    // and is on top. It takes the press, and since it has no drag handler the drag goes up to the
    // list.
    auto* row = vk::CreateObject("Row", list);
    row->AddComponent<vk::SpriteRenderer>()->sprite = white;
    row->AddComponent<vk::HitArea>();
    row->AddComponent<Recorder>(&log);
    Frame();
    vk::Input::InjectDown({50, 100}, 1);
    vk::Input::InjectMove({50, 105}, 1);  // under the threshold
    Frame();
    EXPECT_EQ(log, (Log{"Row:Enter", "Row:Down"}));
    log.clear();
    // 15 pixels from the press, against 5 before. This one move both begins the drag and delivers
    // its first Drag.
    vk::Input::InjectMove({50, 115}, 1);
    vk::Input::InjectMove({50, 118}, 1);
    // Pixel 118 is still on the row, which reaches 120, so it is the drag and not a finger off the
    // row that prevents the click.
    vk::Input::InjectUp({50, 118}, 1);
    Frame();
    // The drag takes over: the row's press ends at once and no click follows.
    EXPECT_EQ(log, (Log{"Row:Up", "List:BeginDrag", "List:Drag", "List:Drag", "List:EndDrag", "Row:Exit"}));
    // 118 - 115 = 3, the last step alone, although the finger is 18 pixels from where it pressed.
    EXPECT_EQ(drag->lastDelta, (vk::Vec2{0, 3}));
}

TEST_F(InputTest, MouseHoverEntersAndExitsWithoutPress) {
    Tile("A", {-2.5f, 0});
    Frame();
    vk::Input::InjectMove({20, 100});
    vk::Input::InjectMove({25, 100});
    // A ends at pixel 45, so this point is over nothing and only an Exit follows.
    vk::Input::InjectMove({50, 100});
    Frame();
    EXPECT_EQ(log, (Log{"A:Enter", "A:Exit"}));
    // A mouse with no button pressed is not a touch.
    EXPECT_EQ(vk::Input::touchCount(), 0);
}

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    using P = vk::TouchPhase;
    vk::Input::InjectDown({10, 10}, 1);
    Frame();
    ASSERT_EQ(vk::Input::touchCount(), 1);
    EXPECT_EQ(vk::Input::GetTouch(0).phase, P::Began);
    EXPECT_EQ(vk::Input::GetTouch(0).fingerId, 1);
    // With no new event the touch stays in the list; only its phase changes.
    Frame();
    EXPECT_EQ(vk::Input::GetTouch(0).phase, P::Stationary);
    vk::Input::InjectMove({14, 13}, 1);
    Frame();
    EXPECT_EQ(vk::Input::GetTouch(0).phase, P::Moved);
    // Movement since the last frame: (14 - 10, 13 - 10).
    EXPECT_EQ(vk::Input::GetTouch(0).deltaPosition, (vk::Vec2{4, 3}));
    vk::Input::InjectUp({14, 13}, 1);
    Frame();
    // The ended touch is still listed for this one frame, so that polling code can see the
    // release, and is gone in the next.
    EXPECT_EQ(vk::Input::GetTouch(0).phase, P::Ended);
    Frame();
    EXPECT_EQ(vk::Input::touchCount(), 0);
    // The default's phase is Began, so the phase can't tell a real touch from a bad index;
    // touchCount has to be checked first.
    EXPECT_EQ(vk::Input::GetTouch(3).phase, P::Began);  // out of range: a default touch
}

TEST_F(InputTest, QuickTapStillReportsBeganThenEnded) {
    // Down and up inside one frame: polling code still sees the new touch.
    vk::Input::InjectTap({10, 10});  // the mouse counts as a touch while pressed
    Frame();
    ASSERT_EQ(vk::Input::touchCount(), 1);
    EXPECT_EQ(vk::Input::GetTouch(0).phase, vk::TouchPhase::Began);
    // No event came in this frame. The release from the earlier one was held back, because a touch
    // reports one phase per frame.
    Frame();
    ASSERT_EQ(vk::Input::touchCount(), 1);
    EXPECT_EQ(vk::Input::GetTouch(0).phase, vk::TouchPhase::Ended);
    Frame();
    EXPECT_EQ(vk::Input::touchCount(), 0);
}

TEST_F(InputTest, PressAgainInTheFrameATouchEndsReportsBothTouches) {
    using P = vk::TouchPhase;
    struct Case {
        const char* name;
        bool quickTap;  // the first press is a tap inside one frame, else held a frame first
    } cases[] = {{"held then lifted and pressed again", false}, {"quick tap then pressed again", true}};
    for (const auto& c : cases) {
        vk::Input::InjectDown({10, 10});
        // The quick tap is released before the first frame, so its Ended is still owed when the
        // new press comes. The held press is released only afterwards, in the same batch as the
        // new one.
        if (c.quickTap) vk::Input::InjectUp({10, 10});
        Frame();
        if (!c.quickTap) vk::Input::InjectUp({10, 10});
        vk::Input::InjectDown({30, 30});
        Frame();
        // Either way the frame lists the old touch first and the new one after it. Both come from
        // the mouse, so the finger id doesn't tell them apart here.
        ASSERT_EQ(vk::Input::touchCount(), 2) << c.name;
        EXPECT_EQ(vk::Input::GetTouch(0).phase, P::Ended) << c.name;
        EXPECT_EQ(vk::Input::GetTouch(0).position, (vk::Vec2{10, 10})) << c.name;
        EXPECT_EQ(vk::Input::GetTouch(1).phase, P::Began) << c.name;
        EXPECT_EQ(vk::Input::GetTouch(1).position, (vk::Vec2{30, 30})) << c.name;
        EXPECT_EQ(vk::Input::GetTouch(1).fingerId, 0) << c.name;
        // Moves and the release reach the new touch.
        vk::Input::InjectMove({34, 33});
        Frame();
        ASSERT_EQ(vk::Input::touchCount(), 1) << c.name;
        EXPECT_EQ(vk::Input::GetTouch(0).phase, P::Moved) << c.name;
        vk::Input::InjectUp({34, 33});
        // One frame to report Ended and one to drop the touch, so the next case starts with an
        // empty list.
        Frames(2);
        EXPECT_EQ(vk::Input::touchCount(), 0) << c.name;
    }
}

TEST_F(InputTest, TwoFingersAreTrackedApart) {
    Tile("A", {-2.5f, 0});
    Tile("B", {2.5f, 0});
    Frame();
    vk::Input::InjectDown({20, 100}, 1);
    vk::Input::InjectDown({80, 100}, 2);
    // Lifting finger 1 completes its own tap on A and leaves the press on B alone, which therefore
    // logs neither Up nor Click.
    vk::Input::InjectUp({20, 100}, 1);
    Frame();
    EXPECT_EQ(log, (Log{"A:Enter", "A:Down", "B:Enter", "B:Down", "A:Up", "A:Click", "A:Exit"}));
    // Finger 1 still counts although it was lifted: it went down in this same frame, so its end is
    // reported in the next.
    EXPECT_EQ(vk::Input::touchCount(), 2);
}

TEST_F(InputTest, BackKeyQueryAndEvent) {
    int raised = 0;
    // The event outlives the test and the handler refers to a local variable, hence the Clear at
    // the end.
    vk::Input::OnBackKey().Join([&] { ++raised; });
    EXPECT_FALSE(vk::Input::backKeyDown());
    vk::Input::InjectBackKey();
    Frame();
    EXPECT_TRUE(vk::Input::backKeyDown());
    EXPECT_EQ(raised, 1);
    // The query holds for a single frame, and the event is raised once per key press.
    Frame();
    EXPECT_FALSE(vk::Input::backKeyDown());
    EXPECT_EQ(raised, 1);
    vk::Input::OnBackKey().Clear();
}

TEST_F(InputTest, ACapturedBackKeyGoesToTheNewestCaptureAlone) {
    int raised = 0;
    std::vector<std::string> got;
    vk::Input::OnBackKey().Join([&] { ++raised; });
    // Captures stack up: a key press goes to the newest one still held, and older ones wait until
    // it is released.
    int under = vk::Input::CaptureBackKey([&] { got.push_back("under"); });
    // Declared ahead of the capture because the handler needs the id that the call has yet to
    // return.
    int top = 0;
    top = vk::Input::CaptureBackKey([&] {
        got.push_back("top");
        vk::Input::ReleaseBackKey(top);  // releasing from its own handler is safe
    });
    vk::Input::InjectBackKey();
    Frame();
    // A captured press is hidden from polling code as well as from the event's listeners.
    EXPECT_FALSE(vk::Input::backKeyDown());
    vk::Input::InjectBackKey();
    Frame();
    // The second press went to this capture, now the only one. Once it is released the third press
    // reaches the listeners, so got holds two entries and raised is 1.
    vk::Input::ReleaseBackKey(under);
    vk::Input::InjectBackKey();
    Frame();
    EXPECT_EQ(got, (std::vector<std::string>{"top", "under"}));
    EXPECT_EQ(raised, 1) << "only once nothing holds it";
    EXPECT_TRUE(vk::Input::backKeyDown());
    vk::Input::OnBackKey().Clear();
}

TEST_F(InputTest, InjectOnObjectPressesItsCentre) {
    auto* a = Tile("A", {-2.5f, 3});
    cam->transform().SetPosition({0, 2, -10});
    Frame();
    // The camera has moved up by 2, so the tile at y 3 is 1 unit above the centre: pixel 100 - 10
    // = 90. Across, it is 50 - 25 = 25.
    auto p = vk::Input::ScreenPointOf(a);
    // The result is empty when the object has no point to press, so it is checked before use.
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 25, 1e-3f);
    EXPECT_NEAR(p->y, 90, 1e-3f);
    EXPECT_TRUE(vk::Input::InjectTapOn(a, 1));
    Frame();
    EXPECT_EQ(log, (Log{"A:Enter", "A:Down", "A:Up", "A:Click", "A:Exit"}));
    vktest::LogCapture warnings;
    auto* nowhere = vk::CreateObject("NoArea");
    // An object without a hit area and a null pointer are refused alike: false, one warning each,
    // and no event.
    EXPECT_FALSE(vk::Input::InjectDownOn(nowhere));
    EXPECT_FALSE(vk::Input::InjectDownOn(nullptr));
    EXPECT_FALSE(vk::Input::InjectTapOn(nowhere));
    EXPECT_EQ(warnings.Count("input: cannot find"), 3);
    log.clear();
    Frame();
    EXPECT_TRUE(log.empty());  // nothing was queued
}

}  // namespace
