#pragma once
// Easing functions: progress 0..1 in, eased progress out (0 at 0, 1 at 1;
// back and elastic eases leave 0..1 in between).
namespace vk {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The overshoot of the back eases.
inline constexpr float kBackOvershoot = 1.70158f;

float EaseValue(Ease ease, float t);

}  // namespace vk
