#pragma once
// Device input: SDL mouse and touch become pointers delivered to the object
// under them (see pointer.hpp), touches can be polled, and Escape (or the
// AC Back key) is the back key.
//
// Hit testing asks testers by priority, highest first; the first that finds
// an object wins. Built in: board objects with a HitArea (topmost first, by
// sorting order then hierarchy) at kBoardHitPriority, and the latest enabled
// BackgroundReceiver at kBackgroundHitPriority. The interface adds its own
// tester at kInterfaceHitPriority.
//
// The pointer of id 0 is the mouse (left button); touch fingers are 1, 2, ...
// While pressed, the mouse also counts as a touch for polling code, so play
// on the desktop sees the touches a phone would report.
//
// Events (device or injected) are handled in the engine's Input phase, in
// the order they arrived. Tests inject them:
//   vk::Input::InjectTap({270, 900});           // down then up at a screen point
//   vk::Input::InjectDownOn(tile->gameObject()); // at the object's screen point
//   Frame();                                     // handled now
#include <functional>
#include <optional>

#include "platform/engine/engine.hpp"
#include "platform/engine/event.hpp"
#include "platform/input/pointer.hpp"

namespace vk {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // screen pixels, origin top-left
    Vec2 deltaPosition;  // movement in this frame
    TouchPhase phase = TouchPhase::Began;
};

inline constexpr int kInterfaceHitPriority = 100;
inline constexpr int kBoardHitPriority = 0;
inline constexpr int kBackgroundHitPriority = -100;

// The screen point of an object its layer owns, if it is one of them.
using ObjectLocator = std::function<std::optional<Vec2>(GameObject*)>;

namespace Input {

// Adds the Input-phase system to engine (SDL events while video runs, then
// injected ones) and clears pointer, touch and key state. Returns the system id.
int Install(Engine& engine);

// Polling: touches of this frame. A touch that begins and ends within one
// frame reports Began in that frame and Ended in the next.
int touchCount();
Touch GetTouch(int index);  // index in 0..touchCount()-1; out of range: a default touch
// The back key went down in this frame.
bool backKeyDown();
// Raised when the back key goes down.
Event<>& OnBackKey();
// While captured, the back key goes to the newest capture's handler alone (an
// overlay above every screen); neither OnBackKey nor backKeyDown sees it.
int CaptureBackKey(std::function<void()> handler);
void ReleaseBackKey(int token);

// Hit testers. Ties of priority: earlier registration first.
int AddHitTester(int priority, HitTester tester, ObjectLocator locator = {});
void RemoveHitTester(int id);
// The object under a screen point, or null.
GameObject* Raycast(Vec2 screen);
// Where an object is on screen, asked of the testers' locators.
std::optional<Vec2> ScreenPointOf(GameObject* go);

// Pixels a press must move before it becomes a drag.
float dragThreshold();
void SetDragThreshold(float pixels);

// Injection, handled at the next Input phase.
void InjectDown(Vec2 screen, int pointerId = 0);
void InjectMove(Vec2 screen, int pointerId = 0);
void InjectUp(Vec2 screen, int pointerId = 0);
void InjectTap(Vec2 screen, int pointerId = 0);
// At the object's screen point; false (nothing queued) if no layer locates it.
bool InjectDownOn(GameObject* go, int pointerId = 0);
bool InjectTapOn(GameObject* go, int pointerId = 0);
void InjectBackKey();

}  // namespace Input

// A board object that takes pointers: its area is the drawn rectangle of the
// object's SpriteRenderer, or size around the object's position without one.
class HitArea : public Component {
  public:
    Vec2 size{1, 1};
    // In the object's own coordinates.
    Rect localRect() const;
    bool ContainsWorld(Vec3 world) const;
};

// Receives the pointers that hit nothing else (the board's background).
// The latest enabled one wins.
class BackgroundReceiver : public Component {
  public:
    void OnEnable() override;
    void OnDisable() override;
    ~BackgroundReceiver() override;
    static BackgroundReceiver* current();
};

}  // namespace vk
