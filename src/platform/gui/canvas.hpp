#pragma once
// The canvas maps interface space to the window, and canvas groups fade and
// lock whole sub-trees.
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/gui/rect_transform.hpp"

namespace vk {

// A root of interface objects. Its rectangle is the window seen at a scale
// that keeps the whole reference resolution visible.
class Canvas : public Component {
  public:
    Vec2 referenceResolution{1080, 1920};
    // Higher orders draw on top and are hit first.
    int sortingOrder = 0;
    // Above 0: the canvas keeps to the largest rectangle of this width over
    // height centred in the window (the board's portrait view), draws nothing
    // outside it and takes no touch there. 0: the whole window.
    float fitAspect = 0;

    // Above 0: a window wider than this width over height shows every
    // whole-window canvas (fitAspect 0) in the largest centred rectangle of
    // it, bars beside it, as a fitted one; taller windows keep the whole
    // window. The game sets its portrait canvas here; 0 (the default) is off.
    static void SetPillarBoxAspect(float aspect);
    static float PillarBoxAspect();
    // Whether the canvas keeps to a rectangle of the window (fitAspect, or the pillar box now).
    bool fitted() const;

    // Window pixels per canvas unit.
    float scaleFactor() const;
    // Where the canvas lies in the window, in pixels, origin top-left.
    Rect screenArea() const;
    RectTransform* rectTransform() const { return RectTransform::Of(gameObject()); }

    // Fits the root rectangle to the window, then runs layout groups and
    // size fitters below it. Runs before every draw and hit test.
    void UpdateLayout();

    // Every enabled root canvas, lowest sorting order first (ties keep enable order).
    static std::vector<Canvas*> Roots();
    // The same into a kept vector, for the per-frame walks.
    static void Roots(std::vector<Canvas*>& out);
    // The window size in pixels the interface lays out for.
    static Vec2 ScreenSize();
    static void SetScreenSize(Vec2 pixels);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Layout also runs without a renderer, so sizes read right in headless runs.
    void LateUpdate() override { UpdateLayout(); }

  private:
    void FitToScreen();
    long enableSerial_ = 0;
};

class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Stops the walk up: groups above this one no longer count.
    bool ignoreParentGroups = false;

    // The product of the alphas of every enabled group from go upwards.
    static float EffectiveAlpha(const GameObject* go);
    // False when any enabled group from go upwards is not interactable.
    static bool Interactable(const GameObject* go);
    // False when any enabled group from go upwards lets input through.
    static bool BlocksRaycasts(const GameObject* go);
};

// Turns a y-down window point (the input layer's) into y-up interface space, and back.
Vec2 ScreenToWorld(Vec2 screen);
Vec2 WorldToScreen(Vec2 world);

}  // namespace vk
