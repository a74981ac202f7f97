#pragma once
// The "Challenge" screen and the "PopUpChallenge" popup.
namespace scenes {
void RegisterChallenge();
inline constexpr const char* kChallengeRowTemplate = "Challenge/Row";
}  // namespace scenes
