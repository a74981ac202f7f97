#pragma once
// Pointer events delivered to the object under the pointer. A component
// receives an event by deriving from the matching handler interface; the
// input layer walks up from the hit object to the first one that handles it.
//
// Hit testing asks registered testers by priority, highest first: the
// interface registers one above the board's, so interface objects win.
#include <functional>

#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"

namespace vk {

struct PointerEventData {
    int pointerId = 0;          // 0 = mouse, then touch fingers
    Vec2 position;              // screen pixels, origin top-left
    Vec2 pressPosition;         // where the press began
    Vec2 delta;                 // movement since the last event
    GameObject* pointerPress = nullptr;  // the object that took the press
    bool dragging = false;
    bool used = false;          // a handler may mark it used
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

// Returns the topmost object of its layer under a screen point, or null.
using HitTester = std::function<GameObject*(Vec2 screenPoint)>;

}  // namespace vk
